#!/usr/bin/env bash
# How the tool ends: it prints its prompt before it waits, waits for a line
# while standard input stays open, and exits 0 at once when there is none.
#
#   driver_test.sh [RUNNER...] TOOL
set -u
tool=("$@")

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

work=$(mktemp -d)
trap 'exec 9>&- 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
prompt=$(printf '\x8f\x49\x82\xed\x82\xc1\x82\xbd\x82\xe6\x81\x42\x82\xc8\x82\xf1\x82\xa9\x89\x9f\x82\xb5\x82\xc4\t' | od -An -tx1 | tr -d ' \n')

ends_with_prompt() {
  [[ $(tail -c 25 "$1" | od -An -tx1 | tr -d ' \n') == "$prompt" ]]
}

# Standard input at its end, and closed: finishes after the prompt, status 0.
timeout 60 "${tool[@]}" < /dev/null > at_end.out
check "exit status with stdin at its end" [ $? -eq 0 ]
check "prompt is the last output" ends_with_prompt at_end.out
timeout 60 "${tool[@]}" <&- > closed.out
check "exit status with stdin closed" [ $? -eq 0 ]

# Standard input open: the prompt is out while the tool still waits.
mkfifo input
printf '/* /* */ */' > waiting.c
timeout 120 "${tool[@]}" waiting.c < input > waiting.out &
tool_pid=$!
exec 9> input  # held open, so the tool sees no end of input
for _ in $(seq 600); do
  ends_with_prompt waiting.out && break
  sleep 0.1
done
check "prompt shown before the wait" ends_with_prompt waiting.out
check "file done before the wait" [ "$(cat waiting.c)" = '/* /  *  */' ]
sleep 0.5
check "still waiting for a line" kill -0 "$tool_pid"
printf '\n' >&9
exec 9>&-
wait "$tool_pid"
check "exit status after the line" [ $? -eq 0 ]

# Many paths on one command line: all done, in order. A Windows command line
# holds at most 32767 characters, so under an emulator there are fewer.
many=10000
(( ${#tool[@]} > 1 )) && many=2000
mkdir many
paths=()
for ((i = 1; i <= many; i++)); do
  printf '/* /* */ */' > "many/$i.c"
  paths+=("many/$i.c")
done
{
  printf 'Ｃ言語コメントのゾペリム！\n%s個のファイルを処理します\n' "$many"
  for ((i = 1; i <= many; i++)); do
    printf '%s個目ファイル many/%s.c を処理してます。\n' "$i" "$i"
  done
  printf '終わったよ。なんか押して\t'
} | iconv -f UTF-8 -t CP932 > many.expected
[[ ${#tool[@]} -gt 1 ]] && perl -pi -e 's/\n/\r\n/g' many.expected
"${tool[@]}" "${paths[@]}" < /dev/null > many.out
check "$many paths printed in order" cmp -s many.expected many.out
all_rewritten() {
  cmp -s <(cat "${paths[@]}") <(for ((i = 1; i <= many; i++)); do printf '/* /  *  */'; done)
}
check "$many paths all rewritten" all_rewritten

# Memory stays flat with the number of paths: peak resident memory, read
# while the tool waits at its prompt, for one path and for all of them.
peak_kib() {  # peak_kib PATH...
  rm -f peak.in
  mkfifo peak.in
  "${tool[@]}" "$@" < peak.in > peak.out &
  local pid=$! peak
  exec 8> peak.in
  for _ in $(seq 600); do ends_with_prompt peak.out && break; sleep 0.05; done
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  printf '\n' >&8
  exec 8>&-
  wait "$pid"
  echo "$peak"
}
if (( ${#tool[@]} == 1 )) && [[ -r /proc/self/status ]] &&
   [[ -z ${UNNEST_SKIP_MEMORY_CHECK:-} ]]; then
  one=$(peak_kib many/1.c)
  all=$(peak_kib "${paths[@]}")
  echo "peak resident memory: 1 path ${one} KiB, $many paths ${all} KiB"
  check "memory flat over $many paths" [ $((all - one)) -lt 1024 ]
fi

# Nothing goes to standard error.
"${tool[@]}" missing.c < /dev/null > /dev/null 2> errors.out
check "nothing on stderr" [ ! -s errors.out ]

finish "driver"
