#!/usr/bin/env bash
# Runs the tool on each golden fixture and compares, byte for byte, the files
# it leaves and what it prints with the expected ones.
#
#   run_golden.sh CASES_DIR lf|crlf [RUNNER...] TOOL
#
# Each case is a folder holding:
#   args    the arguments, one per line, resolved in a scratch folder
#   in/     the files copied into the scratch folder before the run
#   out/    every file the scratch folder must hold afterwards, and no other
#   stdout  what the tool prints, with "\n" line ends; crlf expects "\r\n"
#   stdout.windows  where the Windows exe prints otherwise (its separator,
#           its order of names), what it prints there
set -u
cases_dir=$1 line_end=$2
shift 2
tool=("$@")

failures=0 passed=0
scratch_root=$(mktemp -d)
trap 'rm -rf "$scratch_root"' EXIT

for case_dir in "$cases_dir"/*/; do
  name=$(basename "$case_dir")
  work="$scratch_root/$name"
  mkdir -p "$work"
  if [[ -d "$case_dir/in" ]]; then cp -R "$case_dir/in/." "$work/"; fi

  args=()
  if [[ -s "$case_dir/args" ]]; then
    mapfile -t args < "$case_dir/args"
  fi
  (cd "$work" && "${tool[@]}" "${args[@]}" < /dev/null > "$scratch_root/$name.stdout")
  status=$?

  expected_stdout="$scratch_root/$name.expected"
  if [[ $line_end == crlf ]]; then
    windows_stdout="$case_dir/stdout"
    [[ -f "$case_dir/stdout.windows" ]] && windows_stdout="$case_dir/stdout.windows"
    perl -pe 's/\n/\r\n/g' "$windows_stdout" > "$expected_stdout"
  else
    cp "$case_dir/stdout" "$expected_stdout"
  fi

  problems=()
  [[ $status -eq 0 ]] || problems+=("exit status $status")
  if ! cmp -s "$expected_stdout" "$scratch_root/$name.stdout"; then
    problems+=("stdout differs")
    diff --text -u <(od -An -c "$expected_stdout") \
      <(od -An -c "$scratch_root/$name.stdout") | head -40
  fi
  expected_list=$( (cd "$case_dir/out" 2>/dev/null && find . -type f | sort) )
  actual_list=$( (cd "$work" && find . -type f | sort) )
  if [[ "$expected_list" != "$actual_list" ]]; then
    problems+=("files differ: expected [$expected_list] got [$actual_list]")
  fi
  while IFS= read -r file; do
    [[ -n $file ]] || continue
    if ! cmp -s "$case_dir/out/$file" "$work/$file"; then
      problems+=("$file differs")
      diff --text -u "$case_dir/out/$file" "$work/$file" | head -40
    fi
  done <<< "$expected_list"

  if [[ ${#problems[@]} -eq 0 ]]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s: %s\n' "$name" "${problems[*]}"
  fi
done

echo "golden: $passed passed, $failures failed"
[[ $failures -eq 0 ]]
