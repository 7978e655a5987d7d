#!/usr/bin/env python3
"""The stop-token field check: a tree whose stop tokens are handed to
constructors and works passes; a public token field (a struct's, or a
class's after public:, nested or not) fails, named by file and line; an
allowed field that is gone fails and asks for its line to be removed; the
real tree matches tools/stop_fields_allowed.txt."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tests
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_fixture import AllowListCheck  # noqa: E402

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check_stop_fields.py")

CLEAN = {
    "platform/runner.h": "#pragma once\n#include <stop_token>\nnamespace tarvo {\n"
                         "class Runner {\npublic:\n"
                         "    explicit Runner(std::stop_source stop = std::stop_source()) : stop_(stop) {}\n"
                         "    void Post(std::function<void(std::stop_token)> work);\n"
                         "private:\n    std::stop_source stop_;\n};\n"
                         "struct Setup {\n    int port = 0;\n"
                         "    explicit Setup(std::stop_token stop) : stop_(std::move(stop)) {}\n"
                         "private:\n    std::stop_token stop_{};\n};\n"
                         "}  // namespace tarvo\n",
    "platform/runner.cpp": '#include "platform/runner.h"\nnamespace tarvo {\n'
                           "void Runner::Post(std::function<void(std::stop_token)> work) {\n"
                           "    const std::stop_token stop = stop_.get_token();\n"
                           "    std::stop_token other;\n    work(stop);\n}\n"
                           "}  // namespace tarvo\n",
    "kernel/context.h": "#pragma once\nnamespace tarvo {\n// std::stop_token stop; in a comment\n"
                        "struct Context {\n    int* runner = nullptr;\n    std::stop_token stop{};\n};\n}\n",
}
ALLOWED = "kernel/context.h: Context::stop\n"


class StopFieldsCheck(AllowListCheck, unittest.TestCase):
    CHECKER, CLEAN, ALLOWED, ALLOWED_FILE = CHECKER, CLEAN, ALLOWED, "stop_fields_allowed.txt"

    def test_public_token_fields_are_named_by_file_and_line(self):
        cases = [
            ("a struct's field", {"transfer/service.h": "#pragma once\nnamespace tarvo {\nstruct Service {\n"
                                                        "    int* runner = nullptr;\n"
                                                        "    std::stop_token programStop;\n};\n}\n"},
             "transfer/service.h:5:", "'Service::programStop'"),
            ("a class's after public:", {"startup/start.h": "class Start final : public Base {\n"
                                                            "    int a_;\npublic:\n    void Run();\n"
                                                            "    std::stop_source stop = {};\n};\n"},
             "startup/start.h:5:", "'Start::stop'"),
            ("a nested struct's, defined outside its class",
             {"transfer/session.cpp": "namespace tarvo {\nstruct Session::Job {\n    int mode;\n"
                                      "    std::stop_token stop;  // the runner's\n};\n}\n"},
             "transfer/session.cpp:4:", "'Session::Job::stop'"),
        ]
        for name, files, where, what in cases:
            with self.subTest(name):
                code, out = self.check(files)
                self.assertEqual(code, 1, out)
                self.assertIn(where, out)
                self.assertIn(what, out)
                self.assertIn("public stop-token field", out)

    def test_an_allowed_field_that_is_gone_must_leave_the_list(self):
        code, out = self.check({"kernel/context.h": "#pragma once\nstruct Context {\n    int* runner = nullptr;\n};\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("stop_fields_allowed.txt:1: 'kernel/context.h: Context::stop' no longer exists: "
                      "remove the line", out)


if __name__ == "__main__":
    unittest.main()
