#!/usr/bin/env bash
# Builds the programs and runs the viewer on the bundled demo pack.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for pkg in cmake g++ libgtest-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q "${need[@]}"
fi
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zelkview
cd pack
exec ../build/view/zelkview
