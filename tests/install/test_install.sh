#!/usr/bin/env bash
# make install into a staging folder: every file where the desktop expects it,
# the desktop entry and metainfo accepted by their validators, the installed
# program finding its resources and keeping its files in the user's data
# folder, and make uninstall taking it all away again.
# Usage: test_install.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
stage=$(mktemp -d /tmp/quillmoth-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

make -s -C "$src" install-files BUILD="$build" INSTALLED="$stage/installed-files.txt" DESTDIR="$stage/root" PREFIX=/usr >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log"; fail "make install-files"; }

root=$stage/root/usr
id=org.quillmoth.Quillmoth
expected=(
  bin/quillmoth
  share/quillmoth/Resources/Sans.ttf
  share/quillmoth/Resources/backdrop.quilpic
  share/quillmoth/Resources/error_mapper.quilpic
  share/quillmoth/Resources/icon.quilpic
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/64x64/apps/$id.png
  share/man/man1/quillmoth.1
)
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "missing $f"; done
[ -x "$root/bin/quillmoth" ] || fail "bin/quillmoth is not executable"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$stage/as.log" 2>&1 ||
  { cat "$stage/as.log"; fail "appstreamcli validate"; }
grep -q "^Exec=quillmoth --user-data %f$" "$root/share/applications/$id.desktop" || fail "Exec line"
grep -q "^Icon=$id$" "$root/share/applications/$id.desktop" || fail "Icon line"
# A PNG whose header says 64 x 64, as its folder does.
header=$(head -c 24 "$root/share/icons/hicolor/64x64/apps/$id.png" | od -An -tx1 | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d494844520000004000000040" ] || fail "icon is not a 64 x 64 PNG"

# Started as the desktop entry starts it, from the home folder: it finds its
# resources where it was installed (a missing font would stop it at once)
# and keeps its folders in $XDG_DATA_HOME/quillmoth.
home=$stage/home
mkdir -p "$home"
(cd "$home" && HOME=$home XDG_DATA_HOME=$home/.data SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 3 "$root/bin/quillmoth" --user-data >"$stage/run.log" 2>&1)
status=$?
[ $status -eq 124 ] || { cat "$stage/run.log"; fail "installed program ended with $status instead of running"; }
for d in Savestates Config; do
  [ -d "$home/.data/quillmoth/$d" ] || fail "no $d in the data folder"
  [ ! -e "$home/$d" ] || fail "$d made in the working directory"
done

# Without its resources the installed program must not run on.
mv "$root/share/quillmoth/Resources/Sans.ttf" "$stage/Sans.ttf"
(cd "$home" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 3 "$root/bin/quillmoth" --data-dir "$stage/d" \
  >/dev/null 2>&1)
[ $? -ne 124 ] || fail "the resource check proves nothing: it ran without its font"
mv "$stage/Sans.ttf" "$root/share/quillmoth/Resources/Sans.ttf"

make -s -C "$src" uninstall BUILD="$build" INSTALLED="$stage/installed-files.txt" >/dev/null || fail "make uninstall"
left=$(find "$root" -type f | wc -l)
[ "$left" -eq 0 ] || { find "$root" -type f; fail "$left files left after uninstall"; }

[ $failures -eq 0 ] && echo "install test passed"
exit $((failures > 0))
