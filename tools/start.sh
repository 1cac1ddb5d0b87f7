#!/usr/bin/env bash
# Builds the engine (Release) and starts it in the console, with build/release
# as its working directory: the opening book Trevask.bo2 and the game log are
# read and written there. Arguments are passed to the engine (file names in
# them are taken from build/release).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/release"
"$top/tools/ensure-deps.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target trevask default_book >/dev/null
cd "$build"
# The default book is copied only when there is no book yet: a book the
# engine has learned into, or one built from the user's games, stays.
if [ ! -f Trevask.bo2 ] && [ -f default-book.bo2 ]; then
  cp default-book.bo2 Trevask.bo2
fi
exec ./trevask "$@"
