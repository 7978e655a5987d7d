#!/bin/sh
# A key read from Tarvo.ini is one of the list the load's check of unread
# lines uses: a reader naming a key of the list compiles, one naming a key
# not in it does not, so no key read is ever logged as one the register
# does not read.
# Usage: ini_key_check.sh <C++ compiler> <src folder>
cxx=$1
src=$2
names="$(dirname "$0")/ini_key_names.cpp"
"$cxx" -std=c++20 -fsyntax-only -I "$src" "$names" || { echo "FAIL: a key of the list does not compile"; exit 1; }
if out=$("$cxx" -std=c++20 -fsyntax-only -I "$src" -DTARVO_KEY_NOT_IN_THE_LIST "$names" 2>&1); then
    echo "FAIL: a reader naming a key not in the list compiles"
    exit 1
fi
echo "$out" | grep -q "not in kIniKeys" || { echo "FAIL: not refused for the key:"; echo "$out"; exit 1; }
echo "PASS"
