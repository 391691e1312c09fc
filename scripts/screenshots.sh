#!/usr/bin/env bash
# The README's pictures: both programs run by the scripts in docs/ on the
# headless machine, their snaps written into docs/. With --check, they are
# made in a temporary folder and compared byte for byte with the committed
# ones instead (run by the tests, as pack/make_pack.py --check is).
#   scripts/screenshots.sh [--check] [ZELKVIEW ZELKGEN2]
# Without the binaries' paths, they are built in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
if [ $# -ge 2 ]; then
  zelkview=$(realpath "$1")
  zelkgen2=$(realpath "$2")
else
  cmake -S "$root" -B "$root/build" >/dev/null
  cmake --build "$root/build" -j "$(nproc)" --target zelkview zelkgen2 >/dev/null
  zelkview=$root/build/view/zelkview
  zelkgen2=$root/build/gen/zelkgen2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$root/docs
$check && out=$work/shots && mkdir -p "$out"
mkdir -p "$work/application"

# Runs a binary from the folder of the snaps (the script's names are taken
# from there); fails unless it ends with the status given first.
run_in_out() {
  local want=$1 status=0
  shift
  (cd "$out" && "$@") || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "$(basename "$1") ended with $status, not $want" >&2
    exit 1
  fi
}
run_in_out 0 "$zelkview" -C "$root/pack" --script "$root/docs/viewer.script"
# The generator's ZELK.APP goes to a folder of its own.
run_in_out 1 "$zelkgen2" -C "$work/application" --script "$root/docs/generator.script"

$check || exit 0
status=0
for made in "$out"/*; do
  name=$(basename "$made")
  if ! cmp -s "$made" "$root/docs/$name"; then
    echo "docs/$name is not what the scripts make (run scripts/screenshots.sh)" >&2
    status=1
  fi
done
for kept in "$root"/docs/*.png "$root"/docs/*.gif; do
  [ -e "$kept" ] || continue
  # The pages on a phone are the browser's pictures, not the VGA's: they are
  # made by `scripts/web.sh --screenshots`, and a browser draws them a little
  # differently from one version to the next.
  case $(basename "$kept") in web-*) continue ;; esac
  if [ ! -e "$out/$(basename "$kept")" ]; then
    echo "docs/$(basename "$kept") is made by no script" >&2
    status=1
  fi
done
exit $status
