#!/usr/bin/env bash
# Real time and peak memory of scripted runs of the viewer on the demo pack:
# through all 26 pieces (a PNG and a text snap of each), and a single snap.
#   scripts/measure_scripted_run.sh [ZELKVIEW]
# Without the binary's path, it is built in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  zelkview=$(realpath "$1")
else
  cmake -S "$root" -B "$root/build" >/dev/null
  cmake --build "$root/build" -j "$(nproc)" --target zelkview >/dev/null
  zelkview=$root/build/view/zelkview
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The title, the menu, then each slot: Enter, a snap of the piece, back, on.
{
  printf 'wait 0.5\nsnap title.png\nkey Space\nwait 0.5\nsnap menu.png\n'
  for i in $(seq 0 25); do
    printf 'key Enter\nwait 0.3\nsnap piece%02d.png\nsnap piece%02d.txt\nkey Space\nwait 0.2\n' "$i" "$i"
    if [ "$i" -lt 12 ]; then printf 'key Down\nwait 0.1\n'; fi
    if [ "$i" -eq 12 ]; then printf 'key Right\nwait 0.1\n'; fi
    if [ "$i" -gt 12 ] && [ "$i" -lt 25 ]; then printf 'key Up\nwait 0.1\n'; fi
  done
  printf 'key q\nwait 0.5\n'
} >"$work/tour.script"
printf 'wait 1\nkey Space\nwait 1\nsnap menu.png\n' >"$work/one.script"

measure() {
  local what=$1 script=$2
  (cd "$work" && /usr/bin/time -v "$zelkview" -C "$root/pack" --script "$script" 2>"$work/time.txt")
  printf '%-30s %s (m:ss) real, peak %s KiB\n' "$what" \
    "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")" \
    "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")"
}
measure "26 pieces, 28 PNG + 26 text:" tour.script
measure "one PNG snap:" one.script
echo "snaps written: $(ls "$work"/*.png "$work"/*.txt | wc -l)"
