#!/usr/bin/env bash
# The engine built as testing frameworks build it: in a clean copy of the
# tree (the files a clone has, with the working tree's changes, nothing
# built), `make -j EXE=trevask-ob CXX=g++` without a network (where the
# system lets a process leave it) leaves ./trevask-ob, whose `bench`,
# run beside the build's own engine as frameworks run two at once, ends with
# "N nodes R nps" and the same N.
#
#   tests/install/make_test.sh SOURCE_DIR ENGINE
set -euo pipefail
source_dir="${1:?usage: make_test.sh SOURCE_DIR ENGINE}"
engine="${2:?usage: make_test.sh SOURCE_DIR ENGINE}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "make test: $*" >&2; exit 1; }

tree="$work/tree"
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    xargs -0 cp --parents -t "$tree")
else
  # A tree that is no git checkout: everything but the build directories.
  (cd "$source_dir" && find . -path ./build -prune -o -type f -print0 | xargs -0 cp --parents -t "$tree")
fi
[ ! -e "$tree/build" ] || fail "the copy of the tree has a build directory"

offline=()
if unshare -n true 2>/dev/null; then offline=(unshare -n); fi
(cd "$tree" && "${offline[@]}" make -j EXE=trevask-ob CXX=g++ >"$work/make.log" 2>&1) ||
  fail "make failed: $(tail -30 "$work/make.log")"
[ -x "$tree/trevask-ob" ] || fail "make left no ./trevask-ob: $(ls "$tree")"
# Only the engine was built: no developer tool, no tests.
[ ! -e "$tree/build/make-g++/trevask-dev" ] || fail "make built the developer tool too"
[ ! -e "$tree/build/make-g++/trevask_tests" ] || fail "make built the tests too"

(cd "$tree" && ./trevask-ob bench >"$work/made.txt" 2>&1) &
made=$!
"$engine" bench >"$work/built.txt" 2>&1 || fail "the build's engine: bench failed: $(cat "$work/built.txt")"
wait "$made" || fail "./trevask-ob bench failed: $(cat "$work/made.txt")"
last="$(tail -1 "$work/made.txt")"
[[ "$last" =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] || fail "the last line of ./trevask-ob bench is not 'N nodes R nps': $last"
nodes="${BASH_REMATCH[1]}"
expected="$(tail -1 "$work/built.txt")"
[ "$nodes" = "${expected%% *}" ] ||
  fail "./trevask-ob bench searched $nodes nodes, the build's engine $expected"
