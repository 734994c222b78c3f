# Sourced by the callgrind counts (model_instructions.sh, datetime_instructions.sh),
# from the repository's root: installs valgrind with apt when it is missing and
# sets $program to bench's model_instructions, built in Release under
# build/bench, or to $MODEL_INSTRUCTIONS, a program built before (another
# checkout's), counted as it is.
if ! command -v valgrind >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq valgrind
fi
program="${MODEL_INSTRUCTIONS:-build/bench/bench/model_instructions}"
if [ -z "${MODEL_INSTRUCTIONS:-}" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_TESTS=OFF -DTAVIN_BUILD_BENCH=ON >/dev/null
  cmake --build build/bench --target model_instructions >/dev/null
fi
