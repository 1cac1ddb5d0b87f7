#!/usr/bin/env bash
# Builds and runs every test within one time budget: a Release build, then the
# same suite under the address + undefined-behaviour sanitizer and under the
# thread sanitizer, the xboard acceptance games on each of the three builds,
# and last every fuzz target (clang, libFuzzer, address + undefined
# behaviour) for the time that is left, failing on any finding.
#
# TREVASK_TEST_BUDGET_SECONDS (2400 by default: 40 minutes) is the time the
# whole run should take. The builds and the test suites take what they take;
# the acceptance games and the fuzzing are fitted into what remains, from the
# time really spent so far: the fuzzing shrinks first (from 25 s a target
# down to 5 s), then the acceptance runs play one game a pairing instead of
# two. FUZZ_SECONDS (seconds a target), FUZZ_JOBS (targets at a time) and
# TREVASK_ACCEPTANCE_GAMES (games a pairing) override the choices. Every
# stage prints its seconds, and a table of them ends the run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

budget="${TREVASK_TEST_BUDGET_SECONDS:-2400}"
# The numbers given are checked now rather than when their stage comes.
for variable in TREVASK_TEST_BUDGET_SECONDS FUZZ_SECONDS FUZZ_JOBS TREVASK_ACCEPTANCE_GAMES; do
  value="${!variable:-}"
  [ -z "$value" ] || [[ "$value" =~ ^[1-9][0-9]*$ ]] ||
    { echo "tools/test.sh: $variable must be a whole number from 1 up, not '$value'" >&2; exit 2; }
done
# The cores this process may run on (taskset and cgroup cpusets included):
# the builds and the tests that measure no time use them all. The tests that
# measure real time (CTest label "timing") and the acceptance games, which
# play on the clock, run as they did on a two-core machine: two timing tests
# at a time, the acceptance games alone.
cores="$(nproc)"
timing_jobs=2
# A compiler process of the sanitizer builds takes up to 0.6 GB: on a machine
# with many cores and little memory the builds run fewer at a time.
memory_gb=$(( $(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo) / 1048576 ))
build_jobs=$(( cores < memory_gb ? cores : memory_gb ))
[ "$build_jobs" -ge 1 ] || build_jobs=1

stage_names=()
stage_seconds=()
stage_name=""
stage_start=0

# stage NAME COMMAND...: runs the command as one stage of the run.
stage() {
  stage_name="$1"
  shift
  stage_start=$SECONDS
  echo "== $stage_name"
  "$@"
  local took=$((SECONDS - stage_start))
  stage_names+=("$stage_name")
  stage_seconds+=("$took")
  echo "== $stage_name: $took s ($SECONDS s of the $budget s budget spent)"
  stage_name=""
}

summary() {
  local status=$?
  echo "== stage times on $cores cores (budget $budget s; load average $(cut -d' ' -f1-3 /proc/loadavg))"
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-22s %5d s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
  done
  [ -z "$stage_name" ] || printf '%-22s %5d s  (stopped here)\n' "$stage_name" $((SECONDS - stage_start))
  printf '%-22s %5d s\n' "total" "$SECONDS"
  [ "$SECONDS" -le "$budget" ] || echo "the run took longer than its budget of $budget s"
  return "$status"
}
trap summary EXIT

# build NAME TARGET CMAKE_OPTION...: configures build/NAME and builds TARGET
# in it on every core.
build() {
  local name="$1" target="$2"
  shift 2
  cmake -S "$top" -B "$top/build/$name" "$@" >/dev/null
  cmake --build "$top/build/$name" -j"$build_jobs" --target "$target" >/dev/null
}

# Every test of a build but the acceptance games: the ones that measure no
# time on every core, then the timing ones two at a time.
run_tests() {
  local dir="$top/build/$1"
  ctest --test-dir "$dir" --output-on-failure -j"$cores" -LE 'acceptance|timing'
  ctest --test-dir "$dir" --output-on-failure -j"$timing_jobs" -L timing
}

stage dependencies "$top/tools/ensure-deps.sh" --tests

stage "release build" build release all -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Release
stage "release tests" run_tests release
stage "asan build" build asan all -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASK_SANITIZE=address
stage "asan tests" run_tests asan
stage "tsan build" build tsan all -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASK_SANITIZE=thread
stage "tsan tests" run_tests tsan
stage "fuzz build" build fuzz fuzz_targets -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTREVASK_FUZZ=ON -DBUILD_TESTING=OFF

# What is left is shared by the acceptance games and the fuzzing. Measured
# on two cores, a run of the acceptance test takes 240 to 300 s with two
# games a pairing (the runs of each of its two rounds play side by side), so
# 135 s a game is reckoned, and 30 s for the run besides. The fuzz targets run as many at a
# time as there are cores, 5 to 25 s each.
fuzz_targets="$("$top/fuzz/run.sh" --list | wc -w)"
fuzz_min=5
fuzz_max=25
fuzz_jobs="${FUZZ_JOBS:-$cores}"
fuzz_rounds=$(( (fuzz_targets + fuzz_jobs - 1) / fuzz_jobs ))
fuzz_reserve=$(( fuzz_rounds * (fuzz_min + 3) + 10 ))
acceptance_game_seconds=135
acceptance_overhead=30

# acceptance NAME RUNS_AFTER: the acceptance games on build NAME, two games a
# pairing when that still leaves time for the RUNS_AFTER acceptance runs after
# it at one game each and for the shortest fuzzing, one game otherwise.
acceptance() {
  local name="$1" after="$2" games
  if [ -n "${TREVASK_ACCEPTANCE_GAMES:-}" ]; then
    games="$TREVASK_ACCEPTANCE_GAMES"
  else
    local left=$((budget - SECONDS))
    local need=$((2 * acceptance_game_seconds + acceptance_overhead
                  + after * (acceptance_game_seconds + acceptance_overhead) + fuzz_reserve))
    games=2
    [ "$left" -ge "$need" ] || games=1
    echo "$left s left; two games a pairing need $need s with what follows: $games a pairing"
  fi
  TREVASK_ACCEPTANCE_GAMES="$games" ctest --test-dir "$top/build/$name" --output-on-failure -L acceptance
}
stage "release acceptance" acceptance release 2
stage "asan acceptance" acceptance asan 1
stage "tsan acceptance" acceptance tsan 0

if [ -n "${FUZZ_SECONDS:-}" ]; then
  fuzz_seconds="$FUZZ_SECONDS"
else
  # Each round of targets also spends a few seconds starting and stopping.
  fuzz_seconds=$(( (budget - SECONDS - 10) / fuzz_rounds - 3 ))
  [ "$fuzz_seconds" -le "$fuzz_max" ] || fuzz_seconds=$fuzz_max
  [ "$fuzz_seconds" -ge "$fuzz_min" ] || fuzz_seconds=$fuzz_min
  echo "$((budget - SECONDS)) s left: $fuzz_seconds s a fuzz target, $fuzz_jobs at a time"
fi
stage "fuzz runs" env FUZZ_JOBS="$fuzz_jobs" "$top/fuzz/run.sh" "$top/build/fuzz" "$fuzz_seconds"
