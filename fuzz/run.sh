#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build for a bounded time each, starting
# from the seed inputs in fuzz/corpus (which stay as they are: new inputs go
# to a work directory). Any crash, leak, time-out, memory blow-up or
# sanitizer report fails the run; libFuzzer then saves the input in the
# artifacts directory, whose path is printed.
#
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]
#   fuzz/run.sh --list
#
# BUILD_DIR was configured with -DTREVASK_FUZZ=ON and clang++; targets are
# named without their fuzz_ prefix (command_loop uci_loop fen full_fen
# position_file game_file configuration book); all of them by default, and
# --list prints their names. A fuzzer uses one core: FUZZ_JOBS targets (the number of
# cores by default) run at a time, each for the full seconds.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
all_targets=(command_loop uci_loop fen full_fen position_file game_file configuration book)
if [ "${1:-}" = "--list" ]; then
  echo "${all_targets[*]}"
  exit 0
fi
build="$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]}" && pwd)"
seconds="${2:-30}"
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
jobs="${FUZZ_JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz/run.sh: FUZZ_JOBS must be a positive number" >&2; exit 2; }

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

for target in "${targets[@]}"; do
  options_for "$target" >/dev/null
  program="$build/fuzz/fuzz_$target"
  [ -x "$program" ] || { echo "fuzz/run.sh: no $program (build $build first)" >&2; exit 2; }
done

# fuzz TARGET: one target's run; its verdict goes to $work/TARGET.report,
# its exit status says whether it failed.
fuzz() {
  local target="$1"
  local program="$build/fuzz/fuzz_$target"
  local options corpus="$work/$target" log="$work/$target.log" stamp="$work/$target.start"
  local report="$work/$target.report"
  options="$(options_for "$target")"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  touch "$stamp"
  local status=0
  # shellcheck disable=SC2086
  "$program" $options -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus" "$top/fuzz/corpus/$target" \
    </dev/null >"$log" 2>&1 || status=$?
  local runs saved
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  saved="$(find "$artifacts" -maxdepth 1 -name "$target-*" -newer "$stamp" 2>/dev/null | head -5)"
  if [ "$status" -ne 0 ] || [ -n "$saved" ]; then
    {
      echo "fuzz_$target FAILED (exit status $status) after ${runs:-?} executions; the end of its log:"
      grep -v '^"' "$log" | tail -40 || true
      echo "saved inputs: ${saved:-none}"
    } >"$report"
    return 1
  fi
  echo "fuzz_$target: ${runs:-?} executions, no failure" >"$report"
}

# The targets in order, up to $jobs at once (all of them take the same time,
# so each waits for the one started $jobs places before it); the verdicts are
# printed in order.
pids=()
statuses=()
for i in "${!targets[@]}"; do
  if [ "$i" -ge "$jobs" ]; then
    statuses[i - jobs]=0
    wait "${pids[i - jobs]}" || statuses[i - jobs]=1
  fi
  echo "== fuzz_${targets[$i]}: $seconds s"
  rm -f "$work/${targets[$i]}.report"
  fuzz "${targets[$i]}" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if [ -z "${statuses[i]:-}" ]; then
    statuses[i]=0
    wait "${pids[i]}" || statuses[i]=1
  fi
  [ "${statuses[i]}" -eq 0 ] || failed=1
  cat "$work/${targets[$i]}.report" 2>/dev/null || echo "fuzz_${targets[$i]} FAILED: no report"
done

echo "fuzz artifacts directory: $artifacts"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found failures; reproduce one with: $build/fuzz/fuzz_TARGET SAVED_INPUT"
  exit 1
fi
