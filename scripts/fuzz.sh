#!/usr/bin/env bash
# `make fuzz`: runs every fuzz target for FUZZ_SECONDS (default 60) each, then the long deformer
# soak. With clang the targets are libFuzzer programs (build/fuzz, ASan and UBSan): each starts
# from its committed corpus and keeps what it finds new in build/fuzz/found/<target>/; crashes
# go to build/fuzz/crashes/. Without clang the corpus is replayed under the ASan build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}

if command -v clang++ >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build build/fuzz --target fuzz_targets
  mkdir -p build/fuzz/crashes
  status=0
  while read -r target; do
    [ -n "$target" ] || continue
    mkdir -p "build/fuzz/found/$target"
    echo "fuzz: $target for ${seconds}s"
    (cd build/fuzz && ./tests/fuzz/"fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="crashes/$target-" \
        "found/$target" "../../tests/fuzz/corpus/$target" 2>&1 |
      grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" ) ||
      status=1
  done < build/fuzz/tests/fuzz/targets.txt
else
  echo "fuzz: clang++ not found; replaying the corpus under ASan instead"
  cmake --preset asan >/dev/null
  cmake --build build/asan
  (cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L fuzz)
  status=$?
fi

echo "fuzz: deformer soak for ${seconds}s"
cmake --preset default >/dev/null
cmake --build build/default --target deformer_soak
build/default/tests/fuzz/deformer_soak "$seconds" || status=1
exit $status
