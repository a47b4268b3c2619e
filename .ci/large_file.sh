#!/usr/bin/env bash
# The built tool on a real file past 4 GiB, sparse, with a nest at each end:
# both are rewritten in place and the file keeps its length. The suites test
# the same offsets through a stream that only stands for such a file.
#
#   large_file.sh UNNEST
set -euo pipefail
unnest=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/huge.c
gap=$((9 << 29))  # 4.5 GiB
printf '/* /* */ */' > "$file"
printf '/* /* */ */' | dd of="$file" bs=1 seek=$gap conv=notrunc status=none
"$unnest" "$file" < /dev/null > /dev/null
fail=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', want '$3'"
    fail=1
  fi
}
expect "length" "$(stat -c %s "$file")" $((gap + 11))
expect "head" "$(head -c 11 "$file")" '/* /  *  */'
expect "tail" "$(tail -c 11 "$file")" '/* /  *  */'
[ $fail -eq 0 ] && echo "large file: rewritten at both ends past 4 GiB"
exit $fail
