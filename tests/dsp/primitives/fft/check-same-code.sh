#!/usr/bin/env bash
# Disassembles two objects of an archive and fails unless every function of the first whose name
# ends in SUFFIX has a counterpart in the second, named with OTHER_SUFFIX instead, made of the same
# instructions: addresses dropped, branch targets read as offsets into their function, relocated
# operands as the zeros the object holds. A function's cold part ([clone .cold]) is compared with
# the counterpart's.
# Usage: check-same-code.sh OBJDUMP ARCHIVE OBJECT SUFFIX OTHER_OBJECT OTHER_SUFFIX
set -euo pipefail
objdump_tool=$1
archive=$2
object=$3
suffix=$4
other_object=$5
other_suffix=$6

# "object<TAB>function<TAB>instruction" for every instruction of the two objects.
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump_tool" -d -C --no-show-raw-insn "$archive" |
  awk -F'\t' -v a="$object" -v b="$other_object" '
    /:[ \t]+file format/ { current = $0; sub(/:.*/, "", current); next }
    current != a && current != b { next }
    /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
    /^[ \t]+[0-9a-f]+:\t/ {
      text = $2
      for (i = 3; i <= NF; i++) text = text " " $i
      sub(/[ \t]*#.*/, "", text)
      if (match(text, /[0-9a-f]+ <.*>$/)) {
        at = RSTART
        offset = "+0"
        if (match(text, /\+0x[0-9a-f]+>$/)) offset = substr(text, RSTART, RLENGTH - 1)
        text = substr(text, 1, at - 1) "<" offset ">"
      }
      gsub(/[ \t]+/, " ", text)
      print current "\t" name "\t" text
    }' >"$listing"

awk -F'\t' -v a="$object" -v b="$other_object" -v suffix="$suffix(" -v other="$other_suffix(" '
  $1 == a && (at = index($2, suffix)) {
    key = substr($2, 1, at - 1) other substr($2, at + length(suffix))
    ours[key] = ours[key] "\n" $3
  }
  $1 == b { theirs[$2] = theirs[$2] "\n" $3 }
  END {
    compared = 0
    failed = 0
    for (key in ours) {
      compared++
      if (!(key in theirs)) { print a ": no counterpart in " b " for " key; failed++ }
      else if (ours[key] != theirs[key]) { print a ": not the code of " key " in " b; failed++ }
    }
    if (compared == 0) { print a ": no function ending in " suffix " found"; exit 1 }
    print compared " functions of " a " compared, " failed " unlike their counterparts in " b
    exit failed > 0
  }' "$listing"
