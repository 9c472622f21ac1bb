#!/usr/bin/env bash
# The .deb CPack makes: its fields and files, then the package unpacked into a temporary
# root with dpkg-deb -x, made read-only as an installed package is to its users, and run
# headless with a fresh home.
# Usage: deb_package.sh CPACK BUILD_DIR WORK_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh"
cpack=$1 build=$2
work_dir "$3"

"$cpack" --config "$build/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.txt" 2>&1 ||
  { cat "$WORK/cpack.txt" >&2; fail "cpack"; }
debs=("$WORK"/out/varno_*.deb)
[[ -f ${debs[0]} ]] || fail "no varno_*.deb in $WORK/out"
deb=${debs[0]}

dpkg-deb --field "$deb" Package Version Depends Section >"$WORK/fields.txt"
grep -q "^Package: varno$" "$WORK/fields.txt" || fail "package name"
grep -q "^Section: games$" "$WORK/fields.txt" || fail "section"
for dep in libsdl2-2.0 libsdl2-ttf libpng16 libpcre2-8 libfluidsynth fonts-dejavu-core fluid-soundfont-gm; do
  grep -q "^Depends:.*$dep" "$WORK/fields.txt" || fail "Depends lacks $dep: $(cat "$WORK/fields.txt")"
done

root=$WORK/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/varno usr/bin/varno-asset usr/bin/varno-midi; do
  [[ -x $root/$f ]] || fail "not in the package: $f"
done
expect_file "$root/usr/share/varno/Kernel/resource.varnores"
expect_file "$root/usr/share/varno/Usr/default.varnoprj"
grep -q "^MimeType=application/x-varno-page;application/x-varno-project;" "$root/usr/share/applications/varno.desktop" ||
  fail "the desktop entry does not open .cmml and .varnoprj files"
grep -q 'glob pattern="\*.varnoprj"' "$root/usr/share/mime/packages/varno.xml" || fail "MIME type of .varnoprj"
expect_file "$root/usr/share/icons/hicolor/scalable/apps/varno.svg"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/varno.desktop" || fail "desktop entry"
fi

chmod -R a-w "$root"
home=$WORK/home
run_headless "$root/usr/bin/varno" "$home"
expect_user_dirs "$home" "$home/.cache" "$home/.config" "$home/.local/share"
"$root/usr/bin/varno-asset" info "$root/usr/share/varno/Kernel/images/404.bmp" >/dev/null || fail "varno-asset"
echo "deb package: ok"
