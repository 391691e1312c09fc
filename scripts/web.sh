#!/usr/bin/env bash
# Builds both programs for the browser (Emscripten) and serves their pages on
# http://127.0.0.1:PORT/ until stopped with Ctrl-C; installs what is missing.
#
#   scripts/web.sh [--port N]   build and serve (port 8080 unless told)
#   scripts/web.sh --build      build only: build-web/site/ is the folder to host
#   scripts/web.sh --test       build, then the pages' end-to-end tests in headless Chromium,
#                               with JSPI and as a browser without it
#   scripts/web.sh --measure    build, then what the pages load, the time to the first frame
#                               and the idle menu's cost, on a desktop and a phone
#   scripts/web.sh --screenshots  build, then the README's pictures of the pages on a phone
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '5,11s/^# \{0,1\}//p' "$0"; }
mode=serve
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { usage >&2; exit 2; }; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build) mode=build; shift ;;
    --test) mode=test; shift ;;
    --measure) mode=measure; shift ;;
    --screenshots) mode=screenshots; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port wants a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

# With --measure, standard output is the figures alone (scripts/measure.py web
# --write keeps them): what comes before them goes to standard error.
if [ "$mode" = measure ]; then exec 3>&1 1>&2; fi

if [ "$mode" = test ] || [ "$mode" = measure ] || [ "$mode" = screenshots ]; then
  bash scripts/install_packages.sh web-test
else
  bash scripts/install_packages.sh web
fi
jobs=$(nproc)

# The native tools the cross build cannot run: the font table's rasterizer
# (FreeType) and, for the tests, the programs whose --script snaps the
# pictures the page must show.
native=build-web-native
cmake -S . -B "$native" -DZELK_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
native_targets=(vga_font_table)
[ "$mode" = serve ] || [ "$mode" = build ] || native_targets+=(zelkview zelkgen2)
cmake --build "$native" -j "$jobs" --target "${native_targets[@]}"

# Emscripten's own JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Each program twice, into one site/: for browsers that suspend WebAssembly
# themselves (JSPI) and, as NAME-asyncify.*, for the others.
site=build-web/site
for suspension in jspi asyncify; do
  dir=build-web
  [ "$suspension" = jspi ] || dir=build-web-$suspension
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELK_WERROR=ON \
    -DZELK_VGA_FONT_TABLE="$PWD/$native/platform/picture/vga_font_table.cpp" \
    -DZELK_WEB_SUSPENSION="$suspension" -DZELK_WEB_SITE="$PWD/$site" >/dev/null
  cmake --build "$dir" -j "$jobs"
done

tests_web() {
  # The machine's own Node.js and npm where there are; Debian's otherwise.
  command -v npm >/dev/null || bash scripts/install_packages.sh npm
  # puppeteer-core drives the system's Chromium: no browser is downloaded.
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  export SITE="$PWD/$site" ZELKVIEW="$PWD/$native/view/zelkview" ZELKGEN2="$PWD/$native/gen/zelkgen2"
}

case "$mode" in
  build) echo "The pages are in $site/" ;;
  serve) exec python3 web/serve.py "$site" --port "$port" ;;
  test)
    tests_web
    # The pages as Chromium runs them (JSPI), then as a browser without JSPI.
    node --test tests/web/
    ZELK_WEB_BUILD=asyncify node --test tests/web/
    ;;
  measure) tests_web; node tests/web/measure.mjs >&3 ;;
  screenshots) tests_web; node tests/web/screenshots.mjs docs ;;
esac
