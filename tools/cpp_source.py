"""What the source checks in tools/ share: the C++ files of a source tree
with their comments and literals blanked, the command line they take, and
the allow-list that names the reviewed exceptions of a check."""
import os
import re
import sys


def strip_code(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked (line breaks kept, so offsets keep their line numbers)."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if at_line_start and c == "#":
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        m = re.match(r'R"([^(\s]*)\(', text[i:i + 20])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "".join("\n" for ch in text[i:end] if ch == "\n"))
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator (1'000)
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, j - i - 1) + c)
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def sources(src):
    """(file relative to src, text) of every .h and .cpp of src, in a fixed order."""
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            yield os.path.relpath(path, src).replace(os.sep, "/"), text


def read_allowed(path):
    entries = {}
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            file, _, name = line.partition(":")
            entries[(file.strip(), name.strip())] = lineno
    return entries


def parse_args(argv, file_option, default_file, list_option, usage):
    """(SRC_DIR, FILE, listing) from `argv` of the form [SRC_DIR]
    [file_option FILE] [list_option]; the src/ and the file beside this
    script by default. An unknown option or a missing FILE prints `usage` and
    exits 2, so a mistyped option is never taken for the folder to check."""
    here = os.path.dirname(os.path.abspath(__file__))
    src = os.path.join(here, "..", "src")
    path = os.path.join(here, default_file)
    listing = False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == file_option and args:
            path = args.pop(0)
        elif a == list_option:
            listing = True
        elif a.startswith("-"):
            print(usage, file=sys.stderr)
            sys.exit(2)
        else:
            src = a
    return src, path, listing


def check_allowed(argv, script, allowed_file, find, problem):
    """The allow-list check as a script runs it: `find(src)` gives {(file,
    name): line}; each one not allowed fails with `problem(file, line, name,
    list file name)`, each allowed one not found asks for its line to go.
    0 when they agree, 1 when not, 2 for a mistyped option; --list prints
    what was found."""
    src, allowed_path, listing = parse_args(argv, "--allowed", allowed_file, "--list",
                                            f"usage: {script} [SRC_DIR] [--allowed FILE] [--list]")
    found = find(src)
    if listing:
        for file, name in sorted(found):
            print(f"{file}: {name}")
        return 0
    allowed = read_allowed(allowed_path)
    problems = []
    for (file, name), line in sorted(found.items()):
        if (file, name) not in allowed:
            problems.append(problem(file, line, name, os.path.basename(allowed_path)))
    for (file, name), lineno in sorted(allowed.items(), key=lambda kv: kv[1]):
        if (file, name) not in found:
            problems.append(f"{os.path.basename(allowed_path)}:{lineno}: '{file}: {name}' no longer exists: "
                            f"remove the line")
    for p in problems:
        print(p)
    return 1 if problems else 0
