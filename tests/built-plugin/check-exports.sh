#!/usr/bin/env bash
# A built module exports exactly the names given: every one of them, and nothing else.
# Usage: check-exports.sh NM MODULE NAME...
set -euo pipefail
source "$(dirname "$0")/name-lists.sh"
nm_tool=$1
module=$2
shift 2

exported=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$exported" "$expected"' EXIT
"$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort -u >"$exported"
printf '%s\n' "$@" | sort -u >"$expected"

status=0
report_names "names not exported by $module" "$(comm -13 "$exported" "$expected")" $# || status=1
report_names "more names exported by $module" "$(comm -23 "$exported" "$expected")" 10 || status=1
if [ $status -eq 0 ]; then
  echo "$module exports exactly its $# names"
fi
exit $status
