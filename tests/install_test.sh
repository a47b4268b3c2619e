#!/usr/bin/env bash
# The POSIX install layout and a build without GoogleTest.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1 build_dir=$2

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cmake --install: the tool in bin/, its man page in share/man/man1/.
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log"
check "install succeeds" [ $? -eq 0 ]
check "tool in bin/" [ -x "$work/prefix/bin/unnest" ]
check "nothing at the prefix's root" [ ! -e "$work/prefix/unnest" ]
page=$work/prefix/share/man/man1/unnest.1
check "man page in share/man/man1/" [ -f "$page" ]
if command -v groff > /dev/null; then
  groff -man -ww -z "$page" 2> "$work/groff.err"
  check "groff reads the page without a warning" [ ! -s "$work/groff.err" ] ||
    cat "$work/groff.err"
  for section in NAME SYNOPSIS DESCRIPTION OUTPUT 'EXIT STATUS' EXAMPLES \
                 CAVEATS 'SEE ALSO'; do
    check "man page has $section" grep -qx "\.SH \"\?$section\"\?" "$page"
  done
else
  echo "note: groff is not installed (Debian: groff-base); the page is not read"
fi

# Where GoogleTest is missing the tool still configures and builds, and
# configure says what to install.
cmake -S "$source_dir" -B "$work/no-gtest" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$work/configure.log" 2>&1
check "configures without GoogleTest" [ $? -eq 0 ] || cat "$work/configure.log"
check "configure says what to install" \
  grep -q 'GoogleTest not found.*libgtest-dev' "$work/configure.log"
cmake --build "$work/no-gtest" --target unnest -j 4 > "$work/build.log" 2>&1
check "builds without GoogleTest" [ -x "$work/no-gtest/unnest" ] ||
  tail -20 "$work/build.log"
"$work/no-gtest/unnest" < /dev/null > "$work/run.out"
check "the tool built so runs" [ $? -eq 0 -a -s "$work/run.out" ]

finish "install"
