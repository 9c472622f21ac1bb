#!/usr/bin/env bash
# `cmake --install` to a temporary prefix: the layout, then runs of the read-only copy with
# a fresh home (everything it writes lands in the XDG directories, the copy stays as
# installed), and of the same copy made writable (today's layout: Temp beside the kernel).
# Usage: installed_copy.sh CMAKE BUILD_DIR WORK_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake=$1 build=$2
work_dir "$3"
prefix=$WORK/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$WORK/install.txt" || fail "cmake --install"
for f in bin/varno bin/varno-asset bin/varno-midi; do
  [[ -x $prefix/$f ]] || fail "not installed: $f"
done
expect_file "$prefix/share/varno/Kernel/resource.varnores"
expect_file "$prefix/share/varno/Usr/default.varnoprj"
expect_file "$prefix/share/applications/varno.desktop"
expect_file "$prefix/share/icons/hicolor/scalable/apps/varno.svg"
expect_file "$prefix/share/mime/packages/varno.xml"
[[ -e $prefix/share/varno/Kernel/sig ]] && fail "the MIDI command file was installed"

# 1. Read-only, default XDG directories below HOME; verbose says where things went.
chmod -R a-w "$prefix"
home=$WORK/home
run_headless "$prefix/bin/varno" "$home" --verbose
expect_user_dirs "$home" "$home/.cache" "$home/.config" "$home/.local/share"
grep -q "is read-only: caches in" "$WORK/stderr.txt" || fail "the run did not say where its caches are"
[[ -e $prefix/share/varno/Temp ]] && fail "a Temp folder appeared in the read-only copy"
# The second start uses the caches and the user's project as they are.
echo "kept" >"$home/.local/share/varno/Usr/mine.txt"
run_headless "$prefix/bin/varno" "$home"
expect_file "$home/.local/share/varno/Usr/mine.txt"

# A project file given on the command line (as the desktop entry passes it) opens in the
# default project's place, its main page resolved beside it.
cp -r "$home/.local/share/varno/Usr" "$WORK/mygame"
sed -i 's/value="\$page_title"/value="$page_mole"/' "$WORK/mygame/default.varnoprj"
run_headless "$prefix/bin/varno" "$home" "$WORK/mygame/default.varnoprj"
expect_glob "$home/.cache/varno/i123_*mygamemolecmml.varno" "page program of the project's main page"
grep -q "does not exist" "$WORK/stderr.txt" && fail "the project file was taken for a page"

# 2. Read-only, XDG variables set: they win over the defaults.
xdg=$WORK/xdg
XDG_CACHE_HOME=$xdg/cache XDG_CONFIG_HOME=$xdg/config XDG_DATA_HOME=$xdg/data \
  run_headless "$prefix/bin/varno" "$WORK/home2"
expect_user_dirs "$WORK/home2" "$xdg/cache" "$xdg/config" "$xdg/data"
[[ -e $WORK/home2/.cache/varno ]] && fail "the cache went below HOME despite XDG_CACHE_HOME"

# 3. The same copy writable: today's layout, nothing in the user's directories.
chmod -R u+w "$prefix"
run_headless "$prefix/bin/varno" "$WORK/home3"
expect_glob "$prefix/share/varno/Temp/c123_*" "compiled classes in Temp"
expect_glob "$prefix/share/varno/Temp/i123_Usrtitlecmml.varno" "the page program in Temp"
[[ -e $WORK/home3/.cache/varno || -e $WORK/home3/.local/share/varno ]] && fail "a writable copy used the user's directories"
echo "installed copy: ok"
