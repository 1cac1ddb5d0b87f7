#!/usr/bin/env bash
# cmake --install of a build into a temporary prefix, without root: every
# file lands in its place, the manual page renders without a warning, and
# the installed engine runs in a working directory set up as the manual
# says, with the installed book and configuration.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: install_test.sh BUILD_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

for program in bin/trevask bin/trevask-dev; do
  [ -x "$prefix/$program" ] || fail "$program is missing or not executable"
done
for file in share/trevask/trevask.cfg.example share/man/man1/trevask.1 share/doc/trevask/README.md; do
  [ -f "$prefix/$file" ] || fail "$file is missing"
done
# The default book is installed as Trevask.bo2 whenever the build made one.
if [ -f "$build/default-book.bo2" ]; then
  cmp -s "$build/default-book.bo2" "$prefix/share/trevask/Trevask.bo2" ||
    fail "share/trevask/Trevask.bo2 is not the build's default book"
fi
# Nothing but these lands in the prefix.
unexpected="$(cd "$prefix" && find . -type f | sort |
  grep -v -x -e ./bin/trevask -e ./bin/trevask-dev -e ./share/trevask/Trevask.bo2 \
    -e ./share/trevask/trevask.cfg.example -e ./share/man/man1/trevask.1 -e ./share/doc/trevask/README.md || true)"
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

# The manual page: groff reports every warning (-ww) and man renders it.
page="$prefix/share/man/man1/trevask.1"
warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)" || fail "groff cannot format the manual page: $warnings"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
rendered="$(MANWIDTH=80 man -l "$page" 2>&1)" || fail "man -l cannot render the manual page"
for section in NAME SYNOPSIS OPTIONS COMMANDS CONFIGURATION FILES "SETTING UP A WORKING DIRECTORY" "EXIT STATUS"; do
  grep -q "^$section" <<<"$rendered" || fail "the rendered manual page has no $section section"
done
grep -q "xboard -fcp trevask -fd ~/trevask" <<<"$rendered" || fail "the manual page does not show the xboard registration"

# The installed engine, in a working directory set up from the installed
# files, started through the PATH as an interface would start it.
home="$work/trevask"
mkdir -p "$home"
cp "$prefix/share/trevask/trevask.cfg.example" "$home/trevask.cfg"
if [ -f "$prefix/share/trevask/Trevask.bo2" ]; then cp "$prefix/share/trevask/Trevask.bo2" "$home/"; fi
output="$(cd "$home" && printf 'protover 2\nping 1\nquit\n' | PATH="$prefix/bin:$PATH" trevask)" ||
  fail "the installed engine did not end with status 0"
grep -q '^feature myname="Trevask 0.01a"' <<<"$output" || fail "no feature line from the installed engine: $output"
grep -q '^pong 1$' <<<"$output" || fail "no pong from the installed engine: $output"
[ -f "$home/trevask.log" ] || fail "the installed engine wrote no game log in its working directory"
"$prefix/bin/trevask-dev" help >/dev/null || fail "the installed developer tool does not run"
