#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running
# (`run`), for the whole test suite, benchmarks and fuzzing (`test`), or for
# the browser build (`web`) and its tests (`web-test`).
#   scripts/install_packages.sh run|test|web|web-test|npm
set -euo pipefail
build_pkgs=(cmake g++ pkg-config libgtest-dev libfreetype-dev fonts-pc libpng-dev zlib1g-dev libgif-dev libsdl2-dev
  libminizip-dev)
test_pkgs=("${build_pkgs[@]}" clang libclang-rt-14-dev libbenchmark-dev libvterm-dev tmux python3
  groff-base mandoc man-db desktop-file-utils dpkg-dev lintian imagemagick file xvfb xdotool openbox strace
  kitty xterm libgl1-mesa-dri)
# Taken without what they recommend: devscripts (for hardening-check) would
# bring a keyring and mail tools the tests never use; ibus (the window's
# input method test, with a session bus of its own) its GTK modules and
# panels.
test_bare_pkgs=(devscripts ibus dbus-daemon)
# The browser build (scripts/web.sh), and its tests in headless Chromium and,
# where the behaviour is the browser's own (focus, Tab), Firefox ESR.
web_pkgs=("${build_pkgs[@]}" emscripten python3)
web_test_pkgs=("${web_pkgs[@]}" chromium firefox-esr)
bare=()
case "${1:-test}" in
  run) wanted=("${build_pkgs[@]}") ;;
  test) wanted=("${test_pkgs[@]}") bare=("${test_bare_pkgs[@]}") ;;
  web) wanted=("${web_pkgs[@]}") ;;
  web-test) wanted=("${web_test_pkgs[@]}") ;;
  npm) wanted=(npm) ;;
  *) echo "usage: $0 run|test|web|web-test|npm" >&2; exit 2 ;;
esac
missing() {
  local pkg
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || echo "$pkg"
  done
}
mapfile -t need < <(missing "${wanted[@]}")
mapfile -t need_bare < <(missing "${bare[@]}")
[ ${#need[@]} -eq 0 ] && [ ${#need_bare[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
[ ${#need[@]} -eq 0 ] || "${sudo_cmd[@]}" apt-get install -y -q "${need[@]}"
[ ${#need_bare[@]} -eq 0 ] || "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need_bare[@]}"
