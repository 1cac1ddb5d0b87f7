#!/usr/bin/env bash
# cmake --install of a build into a temporary prefix, without root: every
# file lands in its place (xboard's engine-list entry too), the manual page
# renders without a warning, the installed engine started in an empty
# directory plays from the installed book without learning into it and logs
# there, --help and --version answer, and the engine runs in a working
# directory set up as the manual says.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: install_test.sh BUILD_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() { echo "install test: $*" >&2; exit 1; }

installed_at="$(date +%s)"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

for program in bin/trevask bin/trevask-dev; do
  [ -x "$prefix/$program" ] || fail "$program is missing or not executable"
done
for file in share/trevask/trevask.cfg.example share/man/man1/trevask.1 share/doc/trevask/README.md \
  share/games/plugins/xboard/trevask.eng; do
  [ -f "$prefix/$file" ] || fail "$file is missing"
done
# The engine-list entry in the form of the entries Debian's engines ship:
# the plugin format line, the command, the variants.
[ "$(cat "$prefix/share/games/plugins/xboard/trevask.eng")" = "$(printf 'plugin spec 0.0\ntrevask\nchess')" ] ||
  fail "share/games/plugins/xboard/trevask.eng is not the engine-list entry: $(cat "$prefix/share/games/plugins/xboard/trevask.eng")"
# The entry carries the time of the install, not the checkout's, so that
# xboard, which adds the entries newer than its saved settings, sees it.
entry_time="$(stat -c %Y "$prefix/share/games/plugins/xboard/trevask.eng")"
[ "$entry_time" -ge "$installed_at" ] ||
  fail "trevask.eng keeps an older time than the install's: $(stat -c %y "$prefix/share/games/plugins/xboard/trevask.eng")"
# The default book is installed as Trevask.bo2 whenever the build made one.
if [ -f "$build/default-book.bo2" ]; then
  cmp -s "$build/default-book.bo2" "$prefix/share/trevask/Trevask.bo2" ||
    fail "share/trevask/Trevask.bo2 is not the build's default book"
fi
# Nothing but these lands in the prefix.
unexpected="$(cd "$prefix" && find . -type f | sort |
  grep -v -x -e ./bin/trevask -e ./bin/trevask-dev -e ./share/trevask/Trevask.bo2 \
    -e ./share/trevask/trevask.cfg.example -e ./share/man/man1/trevask.1 -e ./share/doc/trevask/README.md \
    -e ./share/games/plugins/xboard/trevask.eng || true)"
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

# The manual page: groff reports every warning (-ww) and man renders it.
page="$prefix/share/man/man1/trevask.1"
warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)" || fail "groff cannot format the manual page: $warnings"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
rendered="$(MANWIDTH=80 man -l "$page" 2>&1)" || fail "man -l cannot render the manual page"
for section in NAME SYNOPSIS OPTIONS COMMANDS CONFIGURATION FILES "SETTING UP A WORKING DIRECTORY" "EXIT STATUS"; do
  grep -q "^$section" <<<"$rendered" || fail "the rendered manual page has no $section section"
done
grep -q "xboard -fcp trevask -fd /home/you/trevask" <<<"$rendered" ||
  fail "the manual page does not show the xboard registration"

# The installed engine started through the PATH, as an interface starts
# it, in an empty working directory and with a user of its own (no
# configuration of the machine's user is read).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
export PATH="$prefix/bin:$PATH"
empty="$work/empty"
mkdir -p "$empty"
cd "$empty"
# --help and --version end at once, with status 0, and touch nothing.
help="$(trevask --help)" || fail "trevask --help did not end with status 0"
version="$(trevask --version)" || fail "trevask --version did not end with status 0"
[ "$version" = "Trevask 0.01a" ] || fail "trevask --version printed: $version"
grep -q "^usage: trevask " <<<"$help" || fail "trevask --help shows no usage: $help"
grep -q "^  configuration  none: no trevask.cfg in the working directory or $XDG_CONFIG_HOME/trevask/trevask.cfg" \
  <<<"$help" || fail "trevask --help does not say where it looked for the configuration: $help"
grep -q "^  game log       xboard: $empty/trevask.log " <<<"$help" || fail "trevask --help does not name the game log: $help"
grep -q "^                 UCI: none " <<<"$help" || fail "trevask --help does not say that UCI keeps no log: $help"
[ -z "$(ls -A "$empty")" ] || fail "trevask --help left files in the working directory: $(ls -A "$empty")"

if [ -f "$prefix/share/trevask/Trevask.bo2" ]; then
  grep -q "^  opening book   $prefix/share/trevask/Trevask.bo2 (installed: read only, no learning)\$" <<<"$help" ||
    fail "trevask --help does not name the installed book: $help"
  # The first move comes from the installed book: its thinking line (depth
  # 2, no score, no nodes, the move) and the move. The game's result is
  # learnt into no book.
  cp "$prefix/share/trevask/Trevask.bo2" "$work/book-before"
  output="$( { printf 'protover 2\nnew\npost\ngo\n'; sleep 3; printf 'result 1-0 {White mates}\nquit\n'; } | trevask)" ||
    fail "the installed engine did not end with status 0"
  grep -q '^feature myname="Trevask 0.01a"' <<<"$output" || fail "no feature line from the installed engine: $output"
  move="$(grep '^move ' <<<"$output")" || fail "the installed engine played no move: $output"
  thinking="$(grep -B1 '^move ' <<<"$output" | head -1)"
  [[ "$thinking" =~ ^2\ +0\ +[0-9]+\ +0\ ([a-h][1-8][a-h][1-8])\ $ ]] ||
    fail "the line before the move is no book move's thinking line: $output"
  [ "move ${BASH_REMATCH[1]}" = "$move" ] || fail "the thinking line and the move differ: $output"
  cmp -s "$work/book-before" "$prefix/share/trevask/Trevask.bo2" || fail "the game was learnt into the installed book"
  [ ! -e "$empty/Trevask.bo2" ] || fail "the engine made a book in its working directory"
  grep -q "^1\.   " "$empty/trevask.log" || fail "the game log in the working directory has no move: $(cat "$empty/trevask.log")"
else
  echo "install test: no default book (package pgn-extract): the installed book is not played" >&2
  output="$(printf 'protover 2\nping 1\nquit\n' | trevask)" || fail "the installed engine did not end with status 0"
  grep -q '^pong 1$' <<<"$output" || fail "no pong from the installed engine: $output"
fi
[ -f "$empty/trevask.log" ] || fail "the installed engine wrote no game log in its working directory"
[ ! -e "$prefix/bin/trevask.log" ] || fail "the installed engine wrote a game log beside its binary"

# A working directory set up as the manual says: its configuration and
# its own copy of the book, which the engine learns into.
home="$work/trevask"
mkdir -p "$home"
cp "$prefix/share/trevask/trevask.cfg.example" "$home/trevask.cfg"
if [ -f "$prefix/share/trevask/Trevask.bo2" ]; then cp "$prefix/share/trevask/Trevask.bo2" "$home/"; fi
cd "$home"
output="$(printf 'protover 2\nping 1\nquit\n' | trevask)" || fail "the installed engine did not end with status 0"
grep -q '^pong 1$' <<<"$output" || fail "no pong from the installed engine: $output"
config="$(trevask-dev config)" || fail "trevask-dev config did not end with status 0"
grep -q "^  configuration  $home/trevask.cfg\$" <<<"$config" || fail "trevask-dev config does not name $home/trevask.cfg: $config"
grep -q "^problems: none\$" <<<"$config" || fail "the example configuration has problems: $config"
[ -f "$home/trevask.log" ] || fail "the installed engine wrote no game log in its working directory"
trevask-dev help >/dev/null || fail "the installed developer tool does not run"
