#!/usr/bin/env python3
"""The ratchet on reaches for the register's sale: a tree at its number
passes (the declaration and definition, comments, strings and other names
not counted); planted calls of CurrentSale() and reads of Reg().sale fail,
naming the files with the most; a count below the number fails until it is
lowered; the real tree matches tools/current_sale_limit.txt."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # leaves no __pycache__ beside the tests
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_fixture import RatchetCheck  # noqa: E402

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check_current_sale.py")

CLEAN = {
    # The declaration and the definition are not calls.
    "sale/sale.h": "#pragma once\nnamespace tarvo {\nclass Sale {};\n"
                   "Sale& CurrentSale();  // CurrentSale() gives the register's sale\n}  // namespace tarvo\n",
    "sale/sale.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                     "Sale& CurrentSale() {\n    static Sale s;\n    return s;\n}\n}  // namespace tarvo\n",
    # 2 calls: a key that starts work on the register's sale, and a qualified one.
    "register/keys.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                         "void Key() { Sale& sale = CurrentSale(); Work(sale); }\n"
                         "void Timer() { Work(tarvo::CurrentSale()); }\n/* CurrentSale() */\n}\n",
    # 1 call; a longer name, a member, a string and a comment are not counted.
    "sale/totals.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                       "void One() { CurrentSale ( ).Show(); }\n"
                       "int Other(Form& f) { return f.CurrentSale().rows + MyCurrentSale().rows; }\n"
                       'const char* kName = "CurrentSale()";\n// CurrentSale()\n}\n',
}


class CurrentSaleCheck(RatchetCheck, unittest.TestCase):
    CHECKER = CHECKER
    CLEAN = CLEAN
    LIMIT_FILE = "current_sale_limit.txt"
    USAGE = "usage: check_current_sale.py [SRC_DIR] [--limit FILE] [--count]"

    def test_tree_at_its_number_passes(self):
        code, out = self.check({}, 3)
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_planted_calls_fail_naming_the_busiest_files(self):
        planted = {"print/receipt.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                                        "void Print() { Lines(CurrentSale()); Totals(CurrentSale()); }\n"
                                        "void Forward() { Print(CurrentSale()); }\n}\n"}
        code, out = self.check(planted, 3)
        self.assertEqual(code, 1, out)
        self.assertIn("6 calls of CurrentSale()", out)
        self.assertIn("above the 3", out)
        self.assertIn("print/receipt.cpp: 3", out)
        self.assertIn("register/keys.cpp: 2", out)
        self.assertNotIn("sale/sale.cpp", out)

    def test_planted_reads_of_where_the_register_holds_its_sale_fail(self):
        planted = {"sale/lines.cpp": '#include "sale/sale.h"\nnamespace tarvo {\n'
                                     "bool Mine(const Sale& s) { return Reg().sale.get() == &s; }\n"
                                     "void Hold(std::shared_ptr<Sale> s) { Reg () . sale = s; }\n"
                                     "int Other(Ctx& c) { return c.Reg().sale + Reg().sales + MyReg().sale; }\n"
                                     '// Reg().sale\nconst char* kName = "Reg().sale";\n}\n'}
        code, out = self.check(planted, 3)
        self.assertEqual(code, 1, out)
        self.assertIn("5 calls of CurrentSale() and Reg().sale", out)
        self.assertIn("sale/lines.cpp: 2", out)

    def test_a_count_below_the_number_asks_for_it_to_be_lowered(self):
        fewer = {"register/keys.cpp": "namespace tarvo {\nvoid Key(Sale& sale) { Work(sale); }\n}\n"}
        code, out = self.check(fewer, 3)
        self.assertEqual(code, 1, out)
        self.assertIn("lower the number to 1", out)


if __name__ == "__main__":
    unittest.main()
