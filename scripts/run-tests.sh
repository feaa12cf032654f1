#!/usr/bin/env bash
# Sets the machine up, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test; then builds the binding stress test alone with ThreadSanitizer and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/sanitized
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVORA_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# ThreadSanitizer cannot share a build with AddressSanitizer: a second build directory, with only
# the stress test's target (host, audio and message threads on one binding and one host parameter).
tsan_build=build/tsan
cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVORA_SANITIZE=thread -DMELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan_build" --target melvora-tests-framework-binding-stress --parallel "$(nproc)"
TSAN_OPTIONS=halt_on_error=1 "$tsan_build/tests/framework/binding/melvora-tests-framework-binding-stress"
