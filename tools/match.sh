#!/usr/bin/env bash
# A match between Trevask and another engine through xboard (see tools/match.py --help).
# Installs xboard, Xvfb, fairymax and polyglot when they are missing.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/ensure-deps.sh" --games
exec python3 "$top/tools/match.py" "$@"
