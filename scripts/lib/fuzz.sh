# The fuzz build: libFuzzer targets built with Debian's clang. Sourced after
# common.sh by scripts/fuzz and scripts/test.

fuzz_targets=(method_request device_reply device_event encodings display_input service_frame scenario)

install_fuzz_packages() {
  apt_install clang libclang-rt-14-dev
}

# build_fuzzers DIR: configures with clang and builds the module and every
# target with coverage, AddressSanitizer and UndefinedBehaviorSanitizer.
build_fuzzers() {
  local dir=$1
  install_fuzz_packages
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_FUZZ=ON \
    -DBUILD_TESTING=OFF
  local targets=(Tamsel)
  for target in "${fuzz_targets[@]}"; do targets+=("${target}_fuzzer"); done
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
}

# run_fuzzers DIR SECONDS CORPUS: runs each target SECONDS long on the
# committed seeds and the folder CORPUS/<target>, where new entries land.
# A crash, a leak or an input that runs longer than 5 s stops with an error;
# the input is left in CORPUS as <target>-crash-..., -leak-... or -timeout-....
run_fuzzers() {
  local dir=$1 seconds=$2 corpus=$3 status=0
  for target in "${fuzz_targets[@]}"; do
    mkdir -p "$corpus/$target"
    echo "fuzzing $target for ${seconds}s"
    local log="$corpus/$target.log"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$dir/bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$corpus/$target-" \
      "$corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
      tail -n 60 "$log" >&2
      echo "fuzz: $target failed; the input is in $corpus/$target-*" >&2
      status=1
      continue
    fi
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  done
  return $status
}
