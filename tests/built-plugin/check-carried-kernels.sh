#!/usr/bin/env bash
# A built module carries the primitive variants: every function that their archives define is in
# the module's symbol table, and none of them is among the module's exports.
# Usage: check-carried-kernels.sh NM MODULE ARCHIVE...
set -euo pipefail
source "$(dirname "$0")/name-lists.sh"
nm_tool=$1
module=$2
shift 2

defined=$(mktemp)
carried=$(mktemp)
exported=$(mktemp)
trap 'rm -f "$defined" "$carried" "$exported"' EXIT
"$nm_tool" --defined-only "$@" | awk '$2 == "T" { print $3 }' | sort -u >"$defined"
"$nm_tool" --defined-only "$module" | awk '$2 ~ /^[tT]$/ { print $3 }' | sort -u >"$carried"
"$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort -u >"$exported"

count=$(wc -l <"$defined")
if [ "$count" -eq 0 ]; then
  echo "the archives define no function: nothing to look for"
  exit 1
fi
status=0
report_names "of $count functions missing from $module" "$(comm -23 "$defined" "$carried")" 5 || status=1
report_names "of $count functions exported by $module" "$(comm -12 "$defined" "$exported")" 5 || status=1
if [ $status -eq 0 ]; then
  echo "$module: all $count functions carried, none exported"
fi
exit $status
