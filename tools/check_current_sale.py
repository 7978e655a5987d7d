#!/usr/bin/env python3
"""Keeps the number of reaches for the register's sale from growing.

Usage: check_current_sale.py [SRC_DIR] [--limit FILE] [--count]
  (defaults: the src/ beside this script, tools/current_sale_limit.txt)

`CurrentSale()` (sale/sale.h) gives the sale the register holds, and
`Reg().sale` is where the register holds it. Work on a sale is handed the
sale it works on (`Sale&`); only the places that start work on the
register's sale (a key, a timer, a service the layers below call) take it
from the register, and only the register asks whether a sale is the one it
holds. What is counted: every call `CurrentSale()` and every read of
`Reg().sale` in the code of the .h and .cpp files under SRC_DIR, the
function's own declaration and definition (`Sale& CurrentSale()`) left
out; comments, string and character literals and preprocessor lines are
left out as tools/check_sale_refs.py leaves them.

The limit file holds the number. A count above it fails and names the files
with the most calls: hand the sale down instead. A count below it fails too
until the number is lowered, so the number only falls. --count prints the
count per file.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_sale_refs import ratchet  # noqa: E402

WORD = re.compile(r"(?<![\w.>])(?:CurrentSale\s*\(\s*\)|Reg\s*\(\s*\)\s*\.\s*sale\b)")
DECLARED = re.compile(r"Sale\s*&\s*$")


def counted(code, match):
    """A call, not the function's own declaration or definition."""
    return not DECLARED.search(code[max(0, match.start() - 40):match.start()])


def main(argv):
    return ratchet(argv, "check_current_sale.py", "CurrentSale() and Reg().sale", "current_sale_limit.txt",
                   "hand the sale down instead", WORD, counted)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
