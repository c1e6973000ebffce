#!/usr/bin/env bash
# Builds the Debian package in its own build folder, unpacks it into a fresh folder with dpkg -x and
# checks it as a player's machine would see it: the declared dependencies, the files of a desktop
# program, the desktop entry and metainfo validators, and the unpacked game drawing its title when
# started from another working folder with nothing pointing at this source tree.
#   tests/install/check_package.sh            (TAVELON_PACKAGE_BUILD chooses the build folder)
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
build=${TAVELON_PACKAGE_BUILD:-$(scripts/preset-dir package)}
id=org.tavelon.TavelonChess
fail() { echo "check_package: $*" >&2; exit 1; }

# The package preset (CMakePresets.json): Release, no tests, resources only from share/tavelon.
cmake --preset package -B "$build"
cmake --build "$build" --parallel "${TAVELON_TEST_JOBS:-$(nproc)}"
rm -f "$build"/tavelon_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/tavelon_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single tavelon_*.deb"
deb=$(realpath "${debs[0]}")  # the build folder may be given relative to the tree or absolute

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0 libsdl2-ttf libsdl2-mixer libepoxy libfontconfig libcurl libsqlite3 libfmt \
  fonts-dejavu-core fonts-noto-cjk; do
  grep -q "$lib" <<<"$depends" || fail "the package does not declare $lib"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
for f in bin/tavelon bin/tavelon-cli share/tavelon/Localization.tsv share/tavelon/opening_lines.txt \
  share/tavelon/Url.json share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/doc/tavelon/copyright; do
  [ -s "$usr/$f" ] || fail "the package lacks $f"
done
for n in 16 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${n}x$n/apps/$id.png
  read -r w h colours < <(python3 "$src/tests/install/png_stats.py" "$icon") || fail "no icon at ${n}x$n"
  [ "$w" = "$n" ] && [ "$h" = "$n" ] || fail "the ${n}x$n icon is ${w}x$h"
  [ "$colours" -gt 8 ] || fail "the ${n}x$n icon is blank ($colours colours)"
done
desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
# GPL-3.0-or-later, said the same in the package's copyright file and the metainfo; the desktop
# entry opens PGN files given to it.
grep -q '^License: GPL-3+$' "$usr/share/doc/tavelon/copyright" || fail "the copyright file names no GPL-3+"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo names no project licence"
# The one version (project() in CMakeLists.txt) is the package's, and the metainfo lists its release.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo lists no release $version"
grep -qx 'Exec=tavelon %F' "$usr/share/applications/$id.desktop" || fail "the desktop entry does not pass files on"
grep -qx 'MimeType=application/x-chess-pgn;' "$usr/share/applications/$id.desktop" || fail "the desktop entry opens no PGN"

# The unpacked game, from another folder, with a fresh data folder and no hint to this tree.
unset TAVELON_SOURCE_DIR TAVELON_RESOURCE_DIR TAVELON_DATA_DIR
export SDL_AUDIODRIVER=dummy
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf 'wait 40\nshot title.png\nquit\n' >title.txt
run() { "$src/scripts/with-display" "$usr/bin/tavelon" --script title.txt --size 450x800 --data-dir "$1"; }
run "$work/data"
[ -s title.png ] || fail "the unpacked game wrote no title picture"
read -r w h colours < <(python3 "$src/tests/install/png_stats.py" title.png)
[ "$colours" -gt 16 ] || fail "the title picture is blank ($colours colours)"
[ -s "$work/data/prefs.sqlite3" ] || fail "the unpacked game kept no store in its data folder"
# Its texts came from its own share/tavelon: without that folder the title is drawn differently.
mv title.png title_installed.png
mv "$usr/share/tavelon" "$usr/share/tavelon.away"
run "$work/data2" || true
[ -f title.png ] && cmp -s title.png title_installed.png && fail "the title looks the same without share/tavelon: the game did not read it"
echo "check_package: $(basename "$deb") unpacks, validates and draws its title ($w x $h, $colours colours)"
