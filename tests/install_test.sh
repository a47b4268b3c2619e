#!/usr/bin/env bash
# The POSIX install layout, installed from the tree already built. (A build
# without GoogleTest: .ci/without_gtest.sh.)
#
#   install_test.sh BUILD_DIR
set -u
build_dir=$1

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

finish "install"
