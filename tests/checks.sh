# Sourced by the whole-tool test scripts.
#   check NAME CONDITION...   runs CONDITION and counts it passed or failed;
#                             returns non-zero on a failure, for a follow-up
#   finish NAME               prints the tally; fails if any check failed
passed=0 failures=0

check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    echo "FAIL $name"
    return 1
  fi
}

finish() {
  echo "$1: $passed passed, $failures failed"
  [[ $failures -eq 0 ]]
}
