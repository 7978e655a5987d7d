#!/usr/bin/env python3
"""The ratchet on changes around the sale's methods: a tree at its number
passes (comments, strings, reads and other names not counted); a planted
call of MutableState() fails, naming the files with the most; a count below
the number fails until it is lowered; the real tree matches
tools/sale_refs_limit.txt."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tests
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_fixture import RatchetCheck  # noqa: E402

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check_sale_refs.py")

CLEAN = {
    # The accessor's own definitions and the comments are not counted.
    "sale/sale.h": "#pragma once\nnamespace tarvo {\nstruct SaleState { int itemCount = 0; };\n"
                   "class Sale {\npublic:\n    const SaleState& State() const { return s_; }\n"
                   "    SaleState& MutableState() { return s_; }  // sale.MutableState() hands them out\n"
                   "private:\n    SaleState s_;\n};\n}  // namespace tarvo\n",
    # 2 calls: one through a reference, one through a pointer.
    "register/keys.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                         "void Clear(Sale& sale) { sale.MutableState().itemCount = 0; }\n"
                         "void Clear(Sale* sale) { sale->MutableState().itemCount = 0; }\n"
                         "int Count(Sale& sale) { return sale.State().itemCount; }\n/* sale.MutableState() */\n}\n",
    # 2 calls on one line; a longer name, a string and a comment are not counted.
    "sale/totals.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                       "void Two(Sale& s) { s.MutableState().itemCount = s . MutableState ( ).itemCount + 1; }\n"
                       'int Other(Form& f) { return f.OtherMutableState().rows; }\n'
                       'const char* kName = "s.MutableState()";\n// s.MutableState()\n}\n',
}


class SaleRefsCheck(RatchetCheck, unittest.TestCase):
    CHECKER = CHECKER
    CLEAN = CLEAN
    LIMIT_FILE = "sale_refs_limit.txt"
    USAGE = "usage: check_sale_refs.py [SRC_DIR] [--limit FILE] [--count]"

    def test_tree_at_its_number_passes(self):
        code, out = self.check({}, 4)
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_a_planted_reference_fails_naming_the_busiest_files(self):
        planted = {"print/receipt.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                                        "void Lines(Sale& s) { s.MutableState().itemCount = 2 + "
                                        "s.MutableState().itemCount; }\n}\n"}
        code, out = self.check(planted, 4)
        self.assertEqual(code, 1, out)
        self.assertIn("6 calls of MutableState()", out)
        self.assertIn("above the 4", out)
        self.assertIn("print/receipt.cpp: 2", out)
        self.assertIn("sale/totals.cpp: 2", out)

    def test_a_count_below_the_number_asks_for_it_to_be_lowered(self):
        fewer = {"sale/totals.cpp": "namespace tarvo {\nint Count() { return 0; }\n}\n"}
        code, out = self.check(fewer, 4)
        self.assertEqual(code, 1, out)
        self.assertIn("lower the number to 2", out)


if __name__ == "__main__":
    unittest.main()
