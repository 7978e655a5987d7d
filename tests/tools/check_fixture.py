"""What the tests of the checks in tools/ share: a tree of sources written
into a temporary folder; for the allow-list checks (tools/check_globals.py,
tools/check_stop_fields.py), the check run on such a tree against a list and
the cases every one passes (the clean tree, the real tree); and, for the ratchets (tools/check_sale_refs.py,
tools/check_current_sale.py), the check run on such a tree against a limit
file and the cases every ratchet passes (a mistyped option refused, the real
tree at its number)."""
import os
import subprocess
import sys
import tempfile


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class RatchetCheck:
    """Mixed into a unittest.TestCase that sets CHECKER (the script), CLEAN
    (the tree at its number), LIMIT_FILE and USAGE."""
    CHECKER = ""
    CLEAN = {}
    LIMIT_FILE = ""
    USAGE = ""

    def check(self, extra, limit):
        with tempfile.TemporaryDirectory() as root:
            src = os.path.join(root, "src")
            tree(src, {**self.CLEAN, **extra})
            limit_file = os.path.join(root, self.LIMIT_FILE)
            with open(limit_file, "w") as f:
                f.write(f"# the number\n{limit}\n")
            r = subprocess.run([sys.executable, self.CHECKER, src, "--limit", limit_file], capture_output=True,
                               text=True)
            return r.returncode, r.stdout

    def test_a_mistyped_option_is_refused_not_taken_for_the_folder(self):
        # "--help" once counted an empty folder and asked for the number 0.
        for option in ("--help", "--limt"):
            r = subprocess.run([sys.executable, self.CHECKER, option], capture_output=True, text=True)
            self.assertEqual(r.returncode, 2, option)
            self.assertEqual(r.stdout, "", option)
            self.assertEqual(r.stderr, self.USAGE + "\n", option)

    def test_the_real_tree_matches_its_number(self):
        r = subprocess.run([sys.executable, self.CHECKER], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout)


class AllowListCheck:
    """Mixed into a unittest.TestCase that sets CHECKER (the script), CLEAN
    (a tree that matches ALLOWED) and ALLOWED_FILE (the list's name)."""
    CHECKER = ""
    CLEAN = {}
    ALLOWED = ""
    ALLOWED_FILE = ""

    def run_check(self, root, allowed):
        r = subprocess.run([sys.executable, self.CHECKER, root, "--allowed", allowed], capture_output=True, text=True)
        return r.returncode, r.stdout

    def check(self, extra, allowed=None):
        with tempfile.TemporaryDirectory() as root:
            src = os.path.join(root, "src")
            tree(src, {**self.CLEAN, **extra})
            allowed_file = os.path.join(root, self.ALLOWED_FILE)
            with open(allowed_file, "w") as f:
                f.write(self.ALLOWED if allowed is None else allowed)
            return self.run_check(src, allowed_file)

    def test_clean_tree_passes(self):
        code, out = self.check({})
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_the_real_tree_matches_its_list(self):
        here = os.path.dirname(os.path.abspath(self.CHECKER))
        code, out = self.run_check(os.path.join(here, "..", "src"), os.path.join(here, self.ALLOWED_FILE))
        self.assertEqual(code, 0, out)
