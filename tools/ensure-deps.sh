#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian packages).
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
# The tablebase kit's probing library, and the 3-man tables (every
# compression scheme) that the tests probe and the engine may use.
[ -f /usr/include/gtb-probe.h ] || need+=(libgaviotatb-dev)
[ -f /usr/share/gaviotatb/gtb4/kqk.gtb.cp4 ] || need+=(gaviotatb)
# The default opening book is imported from the polyglot book of
# gnuchess-book; pgn-extract's opening lines build it when that is missing,
# and the tests read them.
[ -f /usr/share/games/gnuchess/book.bin ] || need+=(gnuchess-book)
[ -f /usr/share/pgn-extract/eco.pgn ] || need+=(pgn-extract)
# --tests: GoogleTest, and what the xboard acceptance test plays with;
# --games: the latter alone (the match tool). xboard, the X server it needs
# even without a window, fairymax and glaurung as opponents and polyglot for
# UCI engines.
if [ "${1:-}" = "--tests" ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  # The fuzz stage: clang with its libFuzzer runtime.
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
    need+=(libclang-rt-14-dev)
  # The install test renders the manual page.
  command -v groff >/dev/null 2>&1 || need+=(groff-base)
  command -v man >/dev/null 2>&1 || need+=(man-db)
fi
if [ "${1:-}" = "--tests" ] || [ "${1:-}" = "--games" ]; then
  [ -x /usr/games/xboard ] || need+=(xboard)
  command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
  [ -x /usr/games/fairymax ] || need+=(fairymax)
  [ -x /usr/games/polyglot ] || need+=(polyglot)
  # glaurung plays Chess960 (UCI_Chess960), as the Chess960 games' opponent.
  [ -x /usr/games/glaurung ] || need+=(glaurung)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
