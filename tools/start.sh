#!/usr/bin/env bash
# Builds the engine (Release) and starts it in the console. Arguments are
# passed to the engine.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/ensure-deps.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build/release" -j2 --target trevask >/dev/null
exec "$top/build/release/trevask" "$@"
