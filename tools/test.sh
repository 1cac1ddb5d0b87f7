#!/usr/bin/env bash
# Builds and runs every test: a Release build, then the same suite under the
# address + undefined-behaviour sanitizer and under the thread sanitizer;
# last, every fuzz target for a bounded time (clang, libFuzzer, address +
# undefined behaviour), failing on any finding.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/ensure-deps.sh" --tests
# The machines have two cores (nproc may report more); timing-sensitive tests
# stay reliable with two at a time.
jobs=2

run_suite() {
  local name="$1"; shift
  local dir="$top/build/$name"
  echo "== $name build"
  cmake -S "$top" -B "$dir" -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  echo "== $name tests"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite release -DCMAKE_BUILD_TYPE=Release
run_suite asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASK_SANITIZE=address
run_suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASK_SANITIZE=thread

# Seconds of fuzzing per target (seven targets); FUZZ_SECONDS overrides it.
fuzz_seconds="${FUZZ_SECONDS:-25}"
echo "== fuzz build"
cmake -S "$top" -B "$top/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTREVASK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build/fuzz" -j"$jobs" --target fuzz_targets >/dev/null
echo "== fuzz runs ($fuzz_seconds s per target)"
"$top/fuzz/run.sh" "$top/build/fuzz" "$fuzz_seconds"
