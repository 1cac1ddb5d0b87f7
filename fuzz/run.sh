#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build for a bounded time each, starting
# from the seed inputs in fuzz/corpus (which stay as they are: new inputs go
# to a work directory). Any crash, leak, time-out, memory blow-up or
# sanitizer report fails the run; libFuzzer then saves the input in the
# artifacts directory, whose path is printed.
#
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]
#
# BUILD_DIR was configured with -DTREVASK_FUZZ=ON and clang++; targets are
# named without their fuzz_ prefix (command_loop uci_loop fen full_fen
# position_file game_file configuration book); all of them by default.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]}" && pwd)"
seconds="${2:-30}"
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(command_loop uci_loop fen full_fen position_file game_file configuration book)

artifacts="$build/fuzz-artifacts"
work="$build/fuzz-work"
mkdir -p "$artifacts" "$work"

# Limits per target: the longest input, and the time one input may take
# before it counts as a hang. A command stream may hold many searches and
# book moves (each pauses 300 ms before it is sent), so it gets more time.
options_for() {
  case "$1" in
    command_loop) echo "-max_len=1024 -len_control=10 -timeout=60 -dict=$top/fuzz/command_loop.dict" ;;
    uci_loop) echo "-max_len=2048 -len_control=10 -timeout=60 -dict=$top/fuzz/uci_loop.dict" ;;
    fen) echo "-max_len=256 -timeout=20" ;;
    full_fen) echo "-max_len=256 -timeout=20" ;;
    position_file) echo "-max_len=2048 -timeout=20" ;;
    game_file) echo "-max_len=4096 -timeout=20" ;;
    configuration) echo "-max_len=2048 -timeout=20" ;;
    book) echo "-max_len=4096 -timeout=20" ;;
    *) echo "unknown fuzz target: $1" >&2; return 1 ;;
  esac
}

failed=0
for target in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$target"
  [ -x "$program" ] || { echo "fuzz/run.sh: no $program (build $build first)" >&2; exit 2; }
  options="$(options_for "$target")"
  corpus="$work/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  log="$work/$target.log"
  stamp="$work/$target.start"
  touch "$stamp"
  echo "== fuzz_$target: $seconds s"
  status=0
  # shellcheck disable=SC2086
  "$program" $options -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus" "$top/fuzz/corpus/$target" \
    </dev/null >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  saved="$(find "$artifacts" -maxdepth 1 -name "$target-*" -newer "$stamp" 2>/dev/null | head -5)"
  if [ "$status" -ne 0 ] || [ -n "$saved" ]; then
    failed=1
    echo "fuzz_$target FAILED (exit status $status) after ${runs:-?} executions; the end of its log:"
    grep -v '^"' "$log" | tail -40
    echo "saved inputs: ${saved:-none}"
  else
    echo "fuzz_$target: ${runs:-?} executions, no failure"
  fi
done

echo "fuzz artifacts directory: $artifacts"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found failures; reproduce one with: $build/fuzz/fuzz_TARGET SAVED_INPUT"
  exit 1
fi
