#!/usr/bin/env python3
"""Fails on a public field of src/ that holds a stop token, unless allowed.

Usage: check_stop_fields.py [SRC_DIR] [--allowed FILE] [--list]
  (defaults: the src/ beside this script, tools/stop_fields_allowed.txt)

The program's stop is handed to what keeps it when that is made (a
constructor's parameter) or to the work a runner runs (the work's parameter).
A public data member of type std::stop_token or std::stop_source (of a
struct before any private:, or of a class after public:) is a token that
starts empty and waits for some caller to fill it in: one forgotten, and a
wait no longer ends with the program. Each such field is named
"file: Class::name" with the file relative to SRC_DIR.

The allow-list holds the reviewed ones, one "file: Class::name" a line. A new
one fails, named by file and line; an allowed one that no longer exists fails
too, so the list only shrinks: remove its line. --list prints those found.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpp_source import check_allowed, sources, strip_code  # noqa: E402

# A member declaration: the type, the name, an optional initialiser, the end.
MEMBER = re.compile(r"(?<![\w:])(?:mutable\s+)?std::stop_(?:token|source)\s+([A-Za-z_]\w*)\s*"
                    r"(?:\{[^{};]*\}\s*|=\s*\{[^{};]*\}\s*|=[^;{}]*)?;")
CLASS_HEAD = re.compile(r"(?:template\s*<[^{};]*>\s*)?(class|struct|union)\s+(?:\[\[.*?\]\]\s*)?"
                        r"((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)[^(){};=]*$")
ACCESS = re.compile(r"\b(public|private|protected)\s*:(?!:)")


def enclosing_open(code, pos):
    """The offset of the "{" that encloses `pos`, or -1 at file scope."""
    depth = 0
    for i in range(pos - 1, -1, -1):
        c = code[i]
        if c == "}":
            depth += 1
        elif c == "{":
            if depth == 0:
                return i
            depth -= 1
    return -1


def head_of(code, brace):
    """The text of the statement a "{" opens: back to the end of the one before."""
    start = max(code.rfind(ch, 0, brace) for ch in ";{}") + 1
    head = ACCESS.sub(" ", code[start:brace])
    return " ".join(head.split())


def access_at(code, brace, pos, default):
    """The access in force at `pos` in the class body opened at `brace`."""
    access, depth, i = default, 0, brace + 1
    while i < pos:
        c = code[i]
        if c in "{(":
            depth += 1
        elif c in "})":
            depth -= 1
        elif depth == 0:
            m = ACCESS.match(code, i)
            if m and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
                access = m.group(1)
                i = m.end()
                continue
        i += 1
    return access


def scan(text):
    """(line, "Class::name") of every public stop-token field of `text`."""
    code = strip_code(text)
    found = []
    for m in MEMBER.finditer(code):
        brace = enclosing_open(code, m.start())
        if brace < 0:
            continue  # at namespace scope: a global, tools/check_globals.py's
        before = code[brace + 1:m.start()]
        if before.count("(") > before.count(")"):
            continue  # a parameter (with its default)
        head = CLASS_HEAD.search(head_of(code, brace))
        if not head:
            continue  # a function's local
        default = "private" if head.group(1) == "class" else "public"
        if access_at(code, brace, m.start(), default) == "public":
            found.append((code.count("\n", 0, m.start()) + 1, head.group(2) + "::" + m.group(1)))
    return found


def fields(src):
    """{(file, "Class::name"): line} of every public stop-token field of src."""
    out = {}
    for rel, text in sources(src):
        for line, field in scan(text):
            out.setdefault((rel, field), line)
    return out


def main(argv):
    return check_allowed(
        argv, "check_stop_fields.py", "stop_fields_allowed.txt", fields,
        lambda file, line, name, listed: f"{file}:{line}: public stop-token field '{name}': hand the stop to its "
        f"owner's constructor, or to the work as its parameter")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
