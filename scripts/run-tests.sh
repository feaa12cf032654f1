#!/usr/bin/env bash
# Sets the machine up, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (the
# project's own warnings as errors), compiles the project's own sources at -O3 (warnings as errors
# again), and runs every test; then builds the stress tests alone with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Half the processors, at least two: on the 8-processor virtual machine the tests run on, 8 jobs
# finished this command 7 % sooner than 4 but spent 37 % more CPU time, the jobs slowing each other.
jobs=$(($(nproc) / 2 > 2 ? $(nproc) / 2 : 2))

build=build/sanitized
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVORA_SANITIZE=address,undefined -DMELVORA_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

# The optimiser at -O3 warns where -Og does not: the project's own sources compiled once as Release
# compiles them, warnings as errors, nothing linked.
python3 scripts/check-release-warnings.py build/release-warnings "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
# CTest counts test suites; GoogleTest's own summaries count the cases.
awk '/^\[  PASSED  \] [0-9]+ test/ { cases += $4 } END { print cases " GoogleTest cases passed" }' \
  "$build/Testing/Temporary/LastTest.log"

# ThreadSanitizer cannot share a build with AddressSanitizer: a second build directory, with only
# the stress tests' targets (host, audio and message threads on one binding and one host parameter;
# the audio and message threads exchanging the pitch-class map; the built module driven from several
# host threads; the AAX test module's audio, packets and object lifetimes on three host threads).
# They link or load the plug-in's shared code, so this build compiles it and JUCE once
# more; nothing else is built.
tsan_build=build/tsan
tsan_tests=(framework/binding/melvora-tests-framework-binding-stress plugin/processor/melvora-tests-plugin-processor-stress
            built-plugin/melvora-tests-built-plugin-threads hosts/aax/module/melvora-tests-aax-module-threads
            hosts/aax/melvora/melvora-tests-aax-effect-threads)
cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVORA_SANITIZE=thread -DMELVORA_BUILD_BENCH=OFF -DMELVORA_WERROR=ON >/dev/null
cmake --build "$tsan_build" --parallel "$jobs" --target "${tsan_tests[@]##*/}"
for test in "${tsan_tests[@]}"; do
  TSAN_OPTIONS=halt_on_error=1 "$tsan_build/tests/$test"
done
