#!/usr/bin/env bash
# A built module exports exactly the names given: every one of them, and nothing else.
# Usage: check-exports.sh NM MODULE NAME...
set -euo pipefail
nm_tool=$1
module=$2
shift 2

exported=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$exported" "$expected"' EXIT
"$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort -u >"$exported"
printf '%s\n' "$@" | sort -u >"$expected"

status=0
missing=$(comm -13 "$exported" "$expected")
if [ -n "$missing" ]; then
  echo "not exported by $module:"
  echo "$missing"
  status=1
fi
extra=$(comm -23 "$exported" "$expected")
if [ -n "$extra" ]; then
  echo "$(echo "$extra" | wc -l) more names exported by $module, for example:"
  echo "$extra" | head -10
  status=1
fi
if [ $status -eq 0 ]; then
  echo "$module exports exactly its $# names"
fi
exit $status
