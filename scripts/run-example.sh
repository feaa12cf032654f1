#!/usr/bin/env bash
# Corrects the example melody with the plug-in, loaded as a host loads it, and prints every note's
# pitch error before and after. Exits non-zero when a corrected note misses its target by more than
# 5 cents. The audio files stay in build/release/example/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMELVORA_SANITIZE= -DMELVORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target melvora-render melvora-example-melody melvora-pitch-report --parallel "$(nproc)"

example="$build/example"
mkdir -p "$example"
"$build/tools/example-melody/melvora-example-melody" "$example/melody.wav"
# The scales stay at their defaults: input and output "major", root C.
"$build/tools/render/melvora-render" --param PitchCorrect=100 --param Smoothing=0 \
  "$example/melody.wav" "$example/melody-corrected.wav"
"$build/tools/pitch-report/melvora-pitch-report" "$example/melody.wav" "$example/melody-corrected.wav"
