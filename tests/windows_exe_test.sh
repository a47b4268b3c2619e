#!/usr/bin/env bash
# The Windows exe itself: what it links against, and file names and devices
# as a Japanese Windows passes them, run under Wine.
#
#   windows_exe_test.sh OBJDUMP RUNNER... TOOL
set -u
objdump=$1
shift
run=("$@")
tool=${run[-1]}

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# A 32-bit x86 console program that needs no DLL beyond the system's.
headers=$(LC_ALL=C "$objdump" -p "$tool")
check "32-bit x86" grep -q "file format pei-i386" <<< "$headers"
check "32-bit PE" grep -qE "^Magic.*\(PE32\)$" <<< "$headers"
check "console subsystem" grep -q 'Subsystem.*(Windows CUI)' <<< "$headers"
dlls=$(grep 'DLL Name:' <<< "$headers" | awk '{print $3}' | sort -u)
echo "imports: $(echo $dlls)"
unexpected=$(grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-.*)\.dll$' <<< "$dlls")
check "imports only system DLLs" [ -z "$unexpected" ]

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# A Japanese name and one that code page 932 cannot hold: both open through
# the UTF-16 command line. The Japanese name prints as its CP932 bytes, the
# other as the system's conversion gives it.
printf '/* /* */ */\r\n' > '日本語.c'
printf '/* /* */ */\r\n' > '한국어.c'
"${run[@]}" '日本語.c' '한국어.c' NUL CON nul.c < /dev/null > out.bin
check "exit status" [ $? -eq 0 ]
check "japanese name rewritten" [ "$(cat '日本語.c')" = $'/* /  *  */\r' ]
check "name outside cp932 rewritten" [ "$(cat '한국어.c')" = $'/* /  *  */\r' ]
{
  sjis $'Ｃ言語コメントのゾペリム！\r\n5個のファイルを処理します\r\n'
  sjis $'1個目ファイル 日本語.c を処理してます。\r\n'
  sjis $'2個目ファイル ???.c を処理してます。\r\n'
  sjis $'3個目ファイル NUL を処理してます。\r\nファイル NUL は開けませんでした。\r\n'
  sjis $'4個目ファイル CON を処理してます。\r\nファイル CON は開けませんでした。\r\n'
  sjis $'5個目ファイル nul.c を処理してます。\r\nファイル nul.c は開けませんでした。\r\n'
  sjis $'終わったよ。なんか押して\t'
} > expected.bin
check "console bytes" cmp expected.bin out.bin ||
  diff <(od -c expected.bin) <(od -c out.bin) | head -20
check "no file made for a device name" [ ! -e NUL -a ! -e nul.c -a ! -e CON ]

# A file whose full path is past MAX_PATH opens through its \\?\ form.
deep=$(printf 'd%.0s' {1..100})/$(printf 'e%.0s' {1..100})/$(printf 'f%.0s' {1..100})
mkdir -p "$deep"
printf '/* /* */ */\r\n' > "$deep/long.c"
"${run[@]}" "$deep/long.c" < /dev/null > long.out
check "path past 300 characters rewritten" \
  [ "$(cat "$deep/long.c")" = $'/* /  *  */\r' ]

# A dragged folder: its sources in ordinal order ignoring case, printed
# with '\\'; hidden and system entries passed over (Wine keeps the
# attributes that attrib sets); links to folders passed over (Wine reports
# them as reparse points with tag 0), loops included; a name outside code
# page 932 listed, opened and printed as the system converts it; a tree
# past MAX_PATH listed and opened through the \\?\ form, as Wine's file
# trace shows. The run ends with its summary: the files rewritten, each
# with the path its index line shows and the line of its mended comment.
mkdir -p proj/lib "proj/$deep"
for f in b.c A.c lib/c.h '한국어.c' hidden.c system.c "$deep/long.c"; do
  printf '/* /* */ */\r\n' > "proj/$f"
done
ln -s lib proj/linked
ln -s .. proj/lib/up
wine_only=("${run[@]:0:${#run[@]}-1}")
"${wine_only[@]}" attrib +h 'proj\hidden.c' > /dev/null 2>&1
"${wine_only[@]}" attrib +s 'proj\system.c' > /dev/null 2>&1
traced=()
for part in "${run[@]}"; do
  [[ $part == WINEDEBUG=* ]] && part=WINEDEBUG=+file
  traced+=("$part")
done
"${traced[@]}" proj < /dev/null > folder.out 2> folder.trace
{
  sjis $'Ｃ言語コメントのゾペリム！\r\n5個のファイルを処理します\r\n'
  sjis $'1個目ファイル proj\\A.c を処理してます。\r\n'
  sjis $'2個目ファイル proj\\b.c を処理してます。\r\n'
  sjis "3個目ファイル proj\\$(tr / '\\' <<< "$deep")\\long.c を処理してます。"$'\r\n'
  sjis $'4個目ファイル proj\\lib\\c.h を処理してます。\r\n'
  sjis $'5個目ファイル proj\\???.c を処理してます。\r\n'
  sjis $'5個のファイルを書き換えました。\r\n  proj\\A.c 1行目\r\n'
  sjis $'  proj\\b.c 1行目\r\n'
  sjis "  proj\\$(tr / '\\' <<< "$deep")\\long.c 1行目"$'\r\n'
  sjis $'  proj\\lib\\c.h 1行目\r\n  proj\\???.c 1行目\r\n'
  sjis $'終わったよ。なんか押して\t'
} > folder.expected
check "folder console bytes" cmp folder.expected folder.out ||
  diff <(iconv -f CP932 -t UTF-8 folder.expected) \
    <(iconv -f CP932 -t UTF-8 folder.out) | head -20
for f in b.c A.c lib/c.h '한국어.c' "$deep/long.c"; do
  check "folder file $f rewritten" [ "$(cat "proj/$f")" = $'/* /  *  */\r' ]
done
for f in hidden.c system.c; do
  check "$f left alone" [ "$(cat "proj/$f")" = $'/* /* */ */\r' ]
done
check "folders listed as \\\\?\\" \
  grep -qE 'FindFirstFileExW L"(\\){4}\?(\\){2}Z:.*ddd.*eee' folder.trace
check "no path listed or opened in another form" \
  [ -z "$(grep -E '(FindFirstFileExW|CreateFileW) L"' folder.trace |
          grep -F "proj" | grep -vE 'L"(\\){4}\?(\\){2}')" ]
check "long.c opened as \\\\?\\" \
  grep -qE 'CreateFileW L"(\\){4}\?(\\){2}Z:.*fff' folder.trace

# Read-only files (attrib +r) are read: one that needs nothing goes through
# without a word, alone or in a folder; one with a nest says it could not
# be opened and stays as it was. Wine run by root writes a file whatever
# its attributes, as root does, so there the check runs as an unprivileged
# user with a Wine prefix of its own, and a copy of the exe in a folder of
# its own: the checkout may lie where only root may enter.
as_user=()
user_run=("${run[@]}")
if [[ $(id -u) -eq 0 ]]; then
  chmod a+x "$work"  # mktemp made it for its owner alone
  user_home=$work/unprivileged
  mkdir -p "$user_home"
  cp "$tool" "$user_home/unnest.exe"
  chown -R 65534:65534 "$user_home"
  user_run=("${wine_only[@]}" "$user_home/unnest.exe")
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups
           env HOME="$user_home" WINEPREFIX="$user_home/wine")
  "${as_user[@]}" "${wine_only[@]}" wineboot --init < /dev/null > /dev/null 2>&1
  read_only=$user_home/read_only
else
  read_only=$work/read_only
fi
"${as_user[@]}" mkdir -p "$read_only/folder"
for f in clean.c folder/clean.c; do
  "${as_user[@]}" sh -c "printf 'int a; /* x */\r\n' > '$read_only/$f'"
done
for f in nest.c folder/nest.c; do
  "${as_user[@]}" sh -c "printf '/* /* */ */\r\n' > '$read_only/$f'"
done
(cd "$read_only" &&
  for f in clean.c nest.c 'folder\clean.c' 'folder\nest.c'; do
    "${as_user[@]}" "${wine_only[@]}" attrib +r "$f" > /dev/null 2>&1
  done
  "${as_user[@]}" "${user_run[@]}" clean.c nest.c < /dev/null > alone.out
  "${as_user[@]}" "${user_run[@]}" folder < /dev/null > folder.out)
{
  sjis $'Ｃ言語コメントのゾペリム！\r\n2個のファイルを処理します\r\n'
  sjis $'1個目ファイル clean.c を処理してます。\r\n'
  sjis $'2個目ファイル nest.c を処理してます。\r\n'
  sjis $'ファイル nest.c は開けませんでした。\r\n'
  sjis $'終わったよ。なんか押して\t'
} > read_only_alone.expected
{
  sjis $'Ｃ言語コメントのゾペリム！\r\n2個のファイルを処理します\r\n'
  sjis $'1個目ファイル folder\\clean.c を処理してます。\r\n'
  sjis $'2個目ファイル folder\\nest.c を処理してます。\r\n'
  sjis $'ファイル folder\\nest.c は開けませんでした。\r\n'
  sjis $'0個のファイルを書き換えました。\r\n'
  sjis $'1個のファイルを確認してください。\r\n'
  sjis $'ファイル folder\\nest.c は開けませんでした。\r\n'
  sjis $'終わったよ。なんか押して\t'
} > read_only_folder.expected
check "read-only files alone: console bytes" \
  cmp read_only_alone.expected "$read_only/alone.out" ||
  diff <(iconv -f CP932 -t UTF-8 read_only_alone.expected) \
    <(iconv -f CP932 -t UTF-8 "$read_only/alone.out") | head -20
check "read-only files in a folder: console bytes" \
  cmp read_only_folder.expected "$read_only/folder.out" ||
  diff <(iconv -f CP932 -t UTF-8 read_only_folder.expected) \
    <(iconv -f CP932 -t UTF-8 "$read_only/folder.out") | head -20
for f in nest.c folder/nest.c; do
  check "read-only $f left as it was" \
    [ "$(cat "$read_only/$f")" = $'/* /* */ */\r' ]
done

# Enter, as a console reads it, on descriptor FD until process PID is gone:
# a key sent while Wine still sets up its console can be dropped. The pipe
# stays open until then, since its end would reach the console as a ^D.
press_enter_until_gone() {  # PID FD
  trap '' PIPE
  while kill -0 "$1" 2> /dev/null; do
    printf '\r' >&"$2" 2> /dev/null
    sleep 0.5
  done
  trap - PIPE
}

# On a console whose code page is not 932 the texts go out as UTF-16. Wine
# makes a console of a terminal; with a UTF-8 locale its code page is not
# 932, and it shows the UTF-16 texts as UTF-8.
if command -v script > /dev/null; then
  mkfifo console.in
  WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 60 \
    script -qec "wine $(printf '%q' "$tool") missing.c" /dev/null \
    < console.in > console.out &
  console_pid=$!
  exec 7> console.in
  for _ in $(seq 300); do
    grep -q '終わったよ。なんか押して' console.out && break
    sleep 0.1
  done
  press_enter_until_gone "$console_pid" 7
  exec 7>&-
  wait "$console_pid"
  check "console exit status" [ $? -eq 0 ] ||
    od -c console.out | tail -20
  check "utf-16 texts on a console" \
    grep -q 'ファイル missing.c は開けませんでした。' console.out
fi

# Ctrl-C on Wine's terminal console while the first of four files is being
# rewritten: the file is finished, the process ends before its prompt, and
# no later path is touched.
if command -v script > /dev/null; then
  unit=$(printf '/* outer /* inner */ outer */\n%0483d\n' 0)
  for _ in $(seq 4096); do printf '%s\n' "$unit"; done > orig.c
  sed 's|/\* inner \*/|/  inner * |' orig.c > rewritten.c
  for i in 1 2 3 4; do cp orig.c "big$i.c"; done
  rm -f interrupt.in
  mkfifo interrupt.in
  WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 60 \
    script -qec "wine $(printf '%q' "$tool") big1.c big2.c big3.c big4.c" \
    /dev/null < interrupt.in > interrupt.out &
  interrupt_pid=$!
  exec 6> interrupt.in
  for _ in $(seq 3000); do cmp -s orig.c big1.c || break; sleep 0.01; done
  printf '\003' >&6
  for _ in $(seq 100); do kill -0 "$interrupt_pid" 2> /dev/null || break; sleep 0.1; done
  if grep -q '終わったよ' interrupt.out; then
    echo "note: Wine's console did not deliver the Ctrl-C; not checked"
    press_enter_until_gone "$interrupt_pid" 6
  else
    whole() {
      local seen_original=0 i
      for i in 1 2 3 4; do
        if cmp -s rewritten.c "big$i.c"; then
          [[ $seen_original -eq 0 ]] || return 1
        elif cmp -s orig.c "big$i.c"; then
          seen_original=1
        else
          echo "big$i.c is half rewritten"
          return 1
        fi
      done
    }
    check "ctrl-c leaves every file whole, later ones untouched" whole
    check "ctrl-c finishes the file being written" cmp -s rewritten.c big1.c
  fi
  exec 6>&-
  wait "$interrupt_pid"
fi

# The same over a folder of 200 files, with the readers reading ahead: the
# control handler stops them, the process still ends before its prompt, and
# every file is whole, the rewritten ones first.
if command -v script > /dev/null; then
  mkdir tree
  head -n 192 orig.c > tree-orig.c  # 64 nests
  sed 's|/\* inner \*/|/  inner * |' tree-orig.c > tree-rewritten.c
  for i in $(seq -w 0 199); do cp tree-orig.c "tree/f$i.c"; done
  rm -f interrupt.in
  mkfifo interrupt.in
  WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 60 \
    script -qec "wine $(printf '%q' "$tool") tree" \
    /dev/null < interrupt.in > interrupt.out &
  interrupt_pid=$!
  exec 6> interrupt.in
  for _ in $(seq 3000); do cmp -s tree-orig.c tree/f005.c || break; sleep 0.01; done
  printf '\003' >&6
  for _ in $(seq 100); do kill -0 "$interrupt_pid" 2> /dev/null || break; sleep 0.1; done
  if grep -q '終わったよ' interrupt.out; then
    echo "note: Wine's console did not deliver the Ctrl-C; not checked"
    press_enter_until_gone "$interrupt_pid" 6
  else
    check "ctrl-c with readers: the process ended" bash -c "! kill -0 $interrupt_pid 2> /dev/null"
    tree_whole() {
      local seen_original=0 file
      for file in tree/f*.c; do
        if cmp -s tree-rewritten.c "$file"; then
          [[ $seen_original -eq 0 ]] || return 1
        elif cmp -s tree-orig.c "$file"; then
          seen_original=1
        else
          echo "$file is half rewritten"
          return 1
        fi
      done
    }
    check "ctrl-c with readers leaves every file whole, later ones untouched" tree_whole
  fi
  exec 6>&-
  wait "$interrupt_pid"
fi

finish "windows exe"
