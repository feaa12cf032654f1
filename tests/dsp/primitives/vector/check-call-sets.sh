#!/usr/bin/env bash
# Fails when a build's object calls a function defined in an object of a later instruction set: a
# level runs the object's code and everything it calls, so an SSE2 object that calls an SSE3
# object's function needs SSE3 as surely as one holding an SSE3 instruction. The instruction check
# (check-instruction-sets.sh) judges each object alone; this one follows the calls between them,
# across archives. Objects not named (the portable layer, the platform helpers) count as baseline
# SSE2 both as definers and as callers: the dispatch that picks a level's build is theirs to call.
# Only code counts: an object may read another set's data.
# Usage: check-call-sets.sh NM ARCHIVE... -- [OBJECT SET]... [-- [OBJECT SYMBOL]...] with SET one of
# sse2, sse3, sse41, avx; the last pairs name the calls made only where the processor has the
# callee's set, which the caller checks first.
set -euo pipefail
nm_tool=$1
shift
archives=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  archives+=("$1")
  shift
done
[ $# -gt 0 ] && shift
sets=()
while [ $# -ge 2 ] && [ "$1" != -- ]; do
  sets+=("$1" "$2")
  shift 2
done
[ $# -gt 0 ] && shift
guarded=("$@")

# "object<TAB>kind<TAB>symbol" for every symbol of the archives; kind U for an undefined one.
# Object names must be unique across the archives, so that a set names one object.
table=$(mktemp)
trap 'rm -f "$table"' EXIT
"$nm_tool" -A -P "${archives[@]}" |
  awk '{ object = $1; sub(/^[^[]*\[/, "", object); sub(/\]:$/, "", object); print object "\t" $3 "\t" $2 }' >"$table"

awk -F'\t' -v sets="${sets[*]}" -v guarded="${guarded[*]}" -v count="${#archives[@]}" '
  BEGIN {
    rank["sse2"] = 0; rank["sse3"] = 1; rank["sse41"] = 2; rank["avx"] = 3
    n = split(sets, word, " ")
    for (i = 1; i < n; i += 2) {
      if (!(word[i + 1] in rank)) { print "unknown set " word[i + 1]; failed = 1 }
      set[word[i]] = word[i + 1]
    }
    n = split(guarded, word, " ")
    for (i = 1; i < n; i += 2) allowed[word[i] "\t" word[i + 1]] = 1
  }
  # Functions only: T for code, W for weak code (which the instruction check rejects anyway).
  $2 ~ /^[TW]$/ {
    if (($3 in definer) && definer[$3] != $1) { print $3 ": defined in " definer[$3] " and " $1; failed = 1 }
    definer[$3] = $1
  }
  $2 == "U" && ($1 in set) { calls[$1 "\t" $3] = 1 }
  { seen[$1] = 1 }
  END {
    for (object in set)
      if (!(object in seen)) { print object ": not found in the " count " archives"; failed = 1 }
    for (call in calls) {
      split(call, part, "\t")
      caller = part[1]; callee = part[2]
      if (!(callee in definer)) continue
      own = set[caller]
      theirs = (definer[callee] in set) ? set[definer[callee]] : "sse2"
      if (rank[theirs] <= rank[own]) { checked++; continue }
      if (call in allowed) { used[call] = 1; continue }
      print caller " (" own ") calls " callee " of " definer[callee] " (" theirs ")"
      failed = 1
    }
    for (call in allowed)
      if (!(call in used)) {
        split(call, part, "\t")
        print part[1] ": no longer calls " part[2] " of a later set; drop it from the guarded calls"
        failed = 1
      }
    if (checked == 0) { print "no call between the archives found; the symbol tables were not read"; failed = 1 }
    if (!failed) print checked " calls between the objects, none into a later set"
    exit failed
  }' "$table"
