#!/usr/bin/env bash
# Builds the programs and runs the viewer on the bundled demo pack.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_packages.sh run
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zelkview
cd pack
exec ../build/view/zelkview
