#!/usr/bin/env bash
# Every C++ file of the tree follows the house style (.clang-format at the top of the tree).
# Usage: check-format.sh CLANG_FORMAT SOURCE_ROOT
set -euo pipefail
clang_format=$1
cd "$2"

files=$(mktemp)
report=$(mktemp)
trap 'rm -f "$files" "$report"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' >"$files"
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 >"$files"
fi
count=$(tr -cd '\0' <"$files" | wc -c)
if [ "$count" -eq 0 ]; then
  echo "no C++ file found under $PWD"
  exit 1
fi

if xargs -0 "$clang_format" --dry-run --Werror <"$files" >"$report" 2>&1; then
  echo "all $count files follow .clang-format"
  exit 0
fi
differing=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u)
echo "$(echo "$differing" | wc -l) of $count files differ from .clang-format (clang-format -i FILE mends one):"
echo "$differing" | head -20
exit 1
