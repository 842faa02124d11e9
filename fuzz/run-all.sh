#!/bin/bash
# Builds every fuzz harness with clang and runs them side by side for SECONDS seconds each
# (default 600), niced. Usage: fuzz/run-all.sh [SECONDS]
#
# Builds into build-fuzz/ (CC=clang CXX=clang++ cmake -DVELMORA_FUZZ=ON). Each harness
# works on build-fuzz/fuzz/corpus/<name>, which starts from the seeds in fuzz/corpus/<name>
# and keeps what earlier runs learnt. Findings (crash-*, leak-*, timeout-*, oom-*) and the
# log go to build-fuzz/fuzz/out/<name>; a run does not stop at a finding. Copy a finding
# into fuzz/regressions/<name>/ so that tst_fuzzregressions replays it in the normal suite.
set -euo pipefail

seconds=${1:-600}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELMORA_FUZZ_BUILD:-$source_dir/build-fuzz}
harnesses=(scramble ini soap-reply)

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON
fi
nice ninja -C "$build_dir" "${harnesses[@]/#/fuzz-}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The ini harness writes a file per input; memory is faster than the disk.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

pids=()
for name in "${harnesses[@]}"; do
  out="$build_dir/fuzz/out/$name"
  corpus="$build_dir/fuzz/corpus/$name"
  mkdir -p "$out" "$corpus"
  # The seeds are copied, so that what the run learns stays in the build folder.
  cp -n "$source_dir/fuzz/corpus/$name"/* "$corpus"/
  # -fork with -ignore_crashes keeps a run going after a finding; -rss_limit_mb makes
  # an input that eats memory a finding of its own.
  nice "$build_dir/fuzz/fuzz-$name" "$corpus" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$out/" >"$out/log.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

for name in "${harnesses[@]}"; do
  out="$build_dir/fuzz/out/$name"
  executions=$(grep -Eo '^#[0-9]+' "$out/log.txt" | tail -1)
  findings=$(find "$out" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
  printf '%s\texecutions %s\tfindings %s\n' "$name" "${executions#\#}" "$findings"
done
exit $status
