# Sourced by the checks of a built module's symbols.

# report_names HEADING NAMES SHOWN: when NAMES (one a line) is not empty, prints how many there are
# with HEADING and the first SHOWN of them, and fails.
report_names() {
  local heading=$1 names=$2 shown=$3
  [ -z "$names" ] && return 0
  echo "$(echo "$names" | wc -l) $heading, for example:"
  echo "$names" | head -"$shown"
  return 1
}
