#!/usr/bin/env bash
# What a packager and a new user would do, on the committed tree alone: a
# Release build without the tests (GoogleTest hidden), installed into a
# DESTDIR; the installed binaries' options, man pages, desktop entries and
# icons checked; the installed viewer run on the installed pack; then the Debian
# package built and its contents and dependencies checked.
#   scripts/check_install.sh [WORK_DIR]   (default: a temporary folder)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
work=${1:-$(mktemp -d)}
mkdir -p "$work"
src=$work/src build=$work/build root=$work/root prefix=/usr
fail() { echo "check_install: $*" >&2; exit 1; }

# The committed tree only: what a clean clone holds.
rm -rf "$src" "$build" "$root"
mkdir -p "$src"
git -C "$repo" archive HEAD | tar -x -C "$src"

cmake --no-warn-unused-cli -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DZELK_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
[ ! -e "$build/tests" ] || fail "tests were configured with BUILD_TESTING=OFF"
DESTDIR=$root cmake --install "$build" >/dev/null

# The files in place.
bin=$root$prefix/bin share=$root$prefix/share
for f in "$bin/zelkview" "$bin/zelkgen2" "$share/man/man1/zelkview.1.gz" "$share/man/man1/zelkgen2.1.gz" \
  "$share/doc/zelk/copyright" "$share/doc/zelk/changelog.gz" "$share/applications/zelkview.desktop" "$share/applications/zelkgen2.desktop" \
  "$share/icons/hicolor/48x48/apps/zelkview.png" "$share/icons/hicolor/128x128/apps/zelkgen2.png"; do
  [ -f "$f" ] || fail "not installed: ${f#"$root"}"
done
file "$share/icons/hicolor/48x48/apps/zelkview.png" | grep -q 'PNG image data, 48 x 48' || fail "the 48x48 icon"
pieces=$(find "$share/zelk/pack" -name '*.ANS' | wc -l)
[ "$pieces" -eq 26 ] || fail "the installed pack has $pieces pieces, not 26"

# The installed binaries answer their options without a terminal.
for p in zelkview zelkgen2; do
  "$bin/$p" --version | grep -q "^$p (zelk) " || fail "$p --version"
  "$bin/$p" --help | grep -q "^Usage: $p " || fail "$p --help"
done

# The man pages render without a warning.
for p in zelkview zelkgen2; do
  page=$share/man/man1/$p.1.gz
  out=$(zcat "$page" | groff -ww -z -man 2>&1) && [ -z "$out" ] || fail "groff on $p.1: $out"
  out=$(zcat "$page" | mandoc -T lint 2>&1) || fail "mandoc on $p.1: $out"
  out=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) && [ -z "$out" ] || fail "man -l $p.1: $out"
done

# The desktop entries are valid.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/zelkview.desktop" "$share/applications/zelkgen2.desktop"
fi

# The installed viewer on the installed pack through a script: the title
# snapped, then the first piece.
snaps=$work/snaps
mkdir -p "$snaps"
printf 'wait 1\nsnap title.png\nsnap title.txt\nkey Space\nwait 0.5\nkey Enter\nwait 1\nsnap piece.txt\n' \
  >"$snaps/view.script"
(cd "$snaps" && "$bin/zelkview" -C "$share/zelk/pack" --script view.script) || fail "the scripted viewer"
file "$snaps/title.png" | grep -q 'PNG image data, 720 x 400' || fail "the title's snap is not a 720x400 PNG"
grep -q 'Press ENTER To Continue' "$snaps/title.txt" || fail "the title's snap has no prompt"
grep -q 'Press ENTER To Continue' "$snaps/piece.txt" || fail "no prompt after the first piece"
! grep -q 'File not found' "$snaps/piece.txt" || fail "the installed pack's first piece was not found"

# The installed viewer on the installed pack, in a real terminal.
python3 "$src/tests/e2e/installed_viewer_check.py" "$bin/zelkview" "$share/zelk/pack"

# The Debian packages of the same files: the programs' own, which needs
# nothing of SDL, and the window's.
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zelk_*.deb)
window_deb=$(ls "$build"/zelk-window_*.deb)
contents=$(dpkg-deb -c "$deb")
window_contents=$(dpkg-deb -c "$window_deb")
for f in ./usr/bin/zelkview ./usr/bin/zelkgen2 ./usr/share/man/man1/zelkview.1.gz ./usr/share/man/man1/zelkgen2.1.gz \
  ./usr/share/doc/zelk/copyright ./usr/share/doc/zelk/changelog.gz; do
  grep -q " $f\$" <<<"$contents" || fail "not in the package zelk: $f"
done
in_deb=$(grep -c ' ./usr/share/zelk/pack/.*\.ANS$' <<<"$contents")
[ "$in_deb" -eq 26 ] || fail "the package holds $in_deb pieces, not 26"
for f in ./usr/share/applications/zelkview.desktop ./usr/share/applications/zelkgen2.desktop \
  ./usr/share/icons/hicolor/128x128/apps/zelkview.png ./usr/share/icons/hicolor/32x32/apps/zelkgen2.png \
  ./usr/share/doc/zelk-window/copyright ./usr/share/doc/zelk-window/changelog.gz; do
  grep -q " $f\$" <<<"$window_contents" || fail "not in the package zelk-window: $f"
done
grep -q ' ./usr/lib/.*/zelk/zelk_window.so$' <<<"$window_contents" || fail "the window module is not in zelk-window"
! grep -q 'zelk_window.so\|\.desktop$' <<<"$contents" || fail "the package zelk holds the window's files"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "the package declares no dependencies: '$depends'"
! grep -qi 'sdl' <<<"$depends" || fail "the package zelk depends on SDL: '$depends'"
[ "$(dpkg-deb -f "$deb" Recommends)" = zelk-window ] || fail "zelk does not recommend zelk-window"
window_depends=$(dpkg-deb -f "$window_deb" Depends)
grep -q 'libsdl2' <<<"$window_depends" || fail "zelk-window does not depend on SDL2: '$window_depends'"
grep -q "zelk (= " <<<"$window_depends" || fail "zelk-window does not depend on zelk: '$window_depends'"

# What Debian's package checker says: no error and no warning, and none of
# its hardening tags even among the informational and pedantic ones (the
# build hardens the binaries as Debian's own are).
if command -v lintian >/dev/null; then
  tags=$(lintian -I --pedantic --tag-display-limit 0 "$deb" "$window_deb" 2>&1 | grep -v 'running with root privileges' || true)
  if grep -q '^[EW]: ' <<<"$tags"; then
    fail "lintian: $tags"
  fi
  if grep -E 'hardening-|binary-has-unneeded-section' <<<"$tags"; then
    fail "lintian finds the binaries unhardened: $tags"
  fi
fi

# Debian's hardening-check (devscripts) on the packaged binaries and the
# window module. Control flow protection is not asked: this Debian's C
# library start files carry no CET note, so no binary linked here has it
# (Debian's own /usr/bin/ls has not).
if command -v hardening-check >/dev/null; then
  unpacked=$work/unpacked
  rm -rf "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  dpkg-deb -x "$window_deb" "$unpacked"
  report=$(hardening-check --nocfprotection "$unpacked/usr/bin/zelkview" "$unpacked/usr/bin/zelkgen2" \
    "$unpacked"/usr/lib/*/zelk/zelk_window.so) || fail "hardening-check:
$report"
fi

# The programs' package alone: --window names the package that holds it,
# in one line, and with no terminal to fall back on nothing runs.
alone=$work/alone
rm -rf "$alone"
dpkg-deb -x "$deb" "$alone"
status=0
err=$(DISPLAY=:0 "$alone/usr/bin/zelkview" --window </dev/null 2>&1 >/dev/null) || status=$?
[ "$status" -eq 2 ] || fail "--window without zelk-window: status $status"
[ "$(wc -l <<<"$err")" -eq 1 ] && grep -q 'zelk-window' <<<"$err" || fail "--window without zelk-window said: $err"

echo "check_install: $(basename "$deb") ($(dpkg-deb -f "$deb" Installed-Size) KiB installed), Depends: $depends"
echo "check_install: $(basename "$window_deb") ($(dpkg-deb -f "$window_deb" Installed-Size) KiB installed)," \
  "Depends: $window_depends"
