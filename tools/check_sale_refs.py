#!/usr/bin/env python3
"""Keeps the number of changes made around the sale's methods from growing.

Usage: check_sale_refs.py [SRC_DIR] [--limit FILE] [--count]
  (defaults: the src/ beside this script, tools/sale_refs_limit.txt)

The sale in progress (sale/sale.h) owns its fields and is changed through
its methods; `State()` gives its fields to read, and `MutableState()` hands
them out to change, for the code that still writes them around the methods.
What is counted: every call `.MutableState()` or `->MutableState()` in the
code of the .h and .cpp files under SRC_DIR; comments, string and character
literals and preprocessor lines (the includes) are left out, as
tools/check_globals.py strips them. Each call is one reference: a function
that binds the fields once and writes them ten times counts one.

The limit file holds the number (one line; lines starting with "#" are
comments). A count above it fails and names the files with the most
references: give the sale a method for what is done through its fields. A
count below it fails too until the number in the file is lowered to the
count, so the number only falls and stays true. --count prints the count per
file.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpp_source import parse_args, sources, strip_code  # noqa: E402

NAME = "MutableState()"
WORD = re.compile(r"(?:\.|->)\s*MutableState\s*\(\s*\)")
SHOWN = 5


def counts(src, word=WORD, counted=lambda code, match: True):
    """{file relative to src: references} of every file with at least one:
    the matches of `word` in the stripped code that `counted` keeps."""
    found = {}
    for rel, text in sources(src):
        code = strip_code(text)
        n = sum(1 for m in word.finditer(code) if counted(code, m))
        if n:
            found[rel] = n
    return found


def read_limit(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                return int(line)
    raise ValueError(f"{path}: no number")


def ratchet(argv, script, name, limit_file, advice, word=WORD, counted=lambda code, match: True):
    """The check as a script runs it: 0 at the number, 1 above or below it
    (the message names what to do), 2 for a mistyped option."""
    src, limit_path, listing = parse_args(argv, "--limit", limit_file, "--count",
                                          f"usage: {script} [SRC_DIR] [--limit FILE] [--count]")
    found = counts(src, word, counted)
    total = sum(found.values())
    if listing:
        for file, n in sorted(found.items(), key=lambda kv: (-kv[1], kv[0])):
            print(f"{n:5} {file}")
        print(f"{total:5} in all")
        return 0
    limit = read_limit(limit_path)
    base = os.path.basename(limit_path)
    if total > limit:
        print(f"{total} calls of {name} in src/, above the {limit} of {base}; {advice}. Most references:")
        for file, n in sorted(found.items(), key=lambda kv: (-kv[1], kv[0]))[:SHOWN]:
            print(f"  {file}: {n}")
        return 1
    if total < limit:
        print(f"{total} calls of {name} in src/, below the {limit} of {base}: lower the number to {total}")
        return 1
    return 0


def main(argv):
    return ratchet(argv, "check_sale_refs.py", NAME, "sale_refs_limit.txt",
                   "give the sale a method for what is done through its fields")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
