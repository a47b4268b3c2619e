#!/usr/bin/env bash
# The wide vectors only where the processor is asked first: in the built
# tool and in the libraries it is linked from, every function whose code
# holds an AVX instruction is a walk or a UTF-8 step made for that width. A
# copy of a lexer function built for AVX, which the linker may keep for
# every walk, would stop the tool on a processor without it.
#
#   wide_code_test.sh OBJDUMP TOOL_OR_LIBRARY...
set -euo pipefail
objdump=$1
shift
wide=$("$objdump" -d -C --no-show-raw-insn "$@" | awk '
  /^[0-9a-f]+ <.*>:$/ { name = $0 }
  /%[xyz]mm/ && /\tv[a-z]/ || /%[yz]mm|%k[0-7]/ { count[name]++ }
  END { for (n in count) print n }')
if [[ -z $wide ]]; then
  echo "no function with wide vectors: the walks are missing" >&2
  exit 1
fi
stray=$(grep -Ev 'RunBlockWalkAvx(2|512)<|Utf8Validator::SkipAscii(128|256)\(' \
  <<< "$wide" || true)
if [[ -n $stray ]]; then
  echo "AVX code outside the wide walks:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "$(wc -l <<< "$wide") functions with wide vectors, all of them walks"
