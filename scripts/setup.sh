#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the tools need.
# Idempotent: prints nothing and installs nothing when all is already there.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config binutils patch clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  juce-modules-source juce-tools
  fonts-roboto-unhinted
  xvfb xauth libx11-dev libxtst-dev openbox fvwm twm
  python3
  dosfstools fusefat
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
