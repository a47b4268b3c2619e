#!/usr/bin/env bash
# Where GoogleTest is missing the tool still configures and builds, and
# configure says what to install. The build takes the plain POSIX
# read-ahead, so that it too is built; its tests run where a build takes
# it with GoogleTest (UNNEST_PLAIN_POSIX).
#
#   without_gtest.sh
set -u
cd "$(dirname "$0")/.."
source tests/checks.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DUNNEST_PLAIN_POSIX=ON \
  > "$work/configure.log" 2>&1
check "configures without GoogleTest" [ $? -eq 0 ] || cat "$work/configure.log"
check "configure says what to install" \
  grep -q 'GoogleTest not found.*libgtest-dev' "$work/configure.log"
cmake --build "$work/build" --target unnest > "$work/build.log" 2>&1
check "builds without GoogleTest" [ -x "$work/build/unnest" ] ||
  tail -20 "$work/build.log"
"$work/build/unnest" < /dev/null > "$work/run.out"
check "the tool built so runs" [ $? -eq 0 -a -s "$work/run.out" ]
mkdir "$work/tree"
printf '/* a /* b */ */\n' > "$work/tree/a.c"
"$work/build/unnest" "$work/tree" < /dev/null > /dev/null
check "and rewrites the files of a folder" \
  [ "$(cat "$work/tree/a.c")" = '/* a /  b *  */' ]

finish "without GoogleTest"
