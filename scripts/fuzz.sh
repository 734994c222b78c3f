#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each one for a bounded time from its
# seed corpus (fuzz/corpus/<target>) with the grammar's dictionary
# (fuzz/zh.dict). Any crash, sanitizer report, leak or hang fails the script.
#
#   scripts/fuzz.sh                  # every target, 60 s each (CI)
#   FUZZ_SECONDS=3600 scripts/fuzz.sh fuzz_quantity
#
# Targets run side by side, as many at once as the machine has cores
# (FUZZ_JOBS to choose), so that CI's share stays about a minute per
# core-pair rather than a minute per target.
#
# New inputs go to build/fuzz/work/<target>; crash reproducers to
# build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang 14 and its runtime libraries (libFuzzer, the sanitizers) from Debian.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq clang libclang-rt-14-dev
fi
scripts/setup.sh >/dev/null  # the libraries the core links

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVIN_BUILD_TESTS=OFF -DTAVIN_BUILD_FUZZ=ON -DTAVIN_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in fuzz/fuzz_*.cc; do targets+=("$(basename "$f" .cc)"); done
fi
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-$(nproc)}"
mkdir -p build/fuzz/artifacts

# Runs target $1 for $seconds; its status goes to build/fuzz/$1.status.
run_target() {
  local t="$1"
  mkdir -p "build/fuzz/work/$t"
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -max_len=2048 \
      -dict=fuzz/zh.dict -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$t-" \
      "build/fuzz/work/$t" "fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1 || rc=$?
  echo "$rc" >"build/fuzz/$t.status"
}

for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  echo "fuzz: $t for ${seconds}s"
  run_target "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  if [ "$(cat "build/fuzz/$t.status")" != 0 ]; then status=1; echo "fuzz: $t FAILED"; fi
  echo "fuzz: $t"
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "build/fuzz/$t.log" || tail -n 30 "build/fuzz/$t.log"
done
exit "$status"
