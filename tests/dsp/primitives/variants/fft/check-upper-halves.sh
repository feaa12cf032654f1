#!/usr/bin/env bash
# Fails unless every exported function of an AVX object (global, whether or not hidden from a
# module's exports) clears the upper halves of the vector registers before it returns: on each way
# out (a ret, or a jump to another function), the last of vzeroupper, a call and an instruction
# naming a %ymm register must be a vzeroupper. A function counts as dirty on entry, so one that
# never touches %ymm must still clear. The scan reads the code in address order, which is how these
# kernels end: their calls first, then the clear.
# The scan must engage: the same rules applied to CONTROL, an object of SSE code that never clears,
# must find fault with it.
# Usage: check-upper-halves.sh OBJDUMP ARCHIVE OBJECT CONTROL
set -euo pipefail
objdump_tool=$1
archive=$2
object=$3
control=$4

# Prints the faults of the object named $1 and fails when there are any.
scan() {
local object=$1

exported=$("$objdump_tool" -t "$archive" | awk -v o="$object" '
  /:[ \t]+file format/ { current = $1; sub(/:$/, "", current); next }
  current == o && $2 == "g" && ($(NF - 2) == ".text" || ($(NF - 1) == ".hidden" && $(NF - 3) == ".text")) { print $NF }')
if [ -z "$exported" ]; then
  echo "$object: no exported function found in $archive"
  exit 1
fi

"$objdump_tool" -d --no-show-raw-insn "$archive" | awk -v o="$object" -v names="$exported" '
  BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
  /:[ \t]+file format/ { current = $1; sub(/:$/, "", current); function_name = ""; next }
  current != o { next }
  /^[0-9a-f]+ <.*>:$/ {
    function_name = $2; gsub(/[<>:]/, "", function_name)
    if (function_name in wanted) { checked++; clean = 0 }
    next
  }
  !(function_name in wanted) { next }
  /^[ \t]+[0-9a-f]+:\t/ {
    line = $0
    if (line ~ /\tvzeroupper/) clean = 1
    else if (line ~ /%ymm/ || line ~ /\tcall/) clean = 0
    leaves = line ~ /\tret/ || (line ~ /\tjmp[ \t]+[0-9a-f]+ </ && line !~ ("<" function_name "[+>]"))
    if (leaves && !clean) { print function_name ": leaves without vzeroupper at" line; bad++ }
  }
  END {
    if (checked != n) { print "found " checked " of " n " exported functions in the listing"; exit 1 }
    if (bad) exit 1
    print o ": " checked " exported functions, each clears the upper halves before it leaves"
  }'
}

scan "$object"
if scan "$control" >/dev/null; then
  echo "$control: passes though it never clears; the scan is broken"
  exit 1
fi
