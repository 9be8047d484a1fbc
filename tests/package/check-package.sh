#!/usr/bin/env bash
# Checks what `cmake --install` lays down and the Debian package cpack makes of it: the desktop
# entry and the software-centre description pass their validators and agree with each other,
# every icon has its size, the manual page formats cleanly, and the package holds the same files
# with the right control fields, and lintian finds no error or warning in it.
#   check-package.sh BUILD_DIR VERSION CMAKE CPACK
# Exits 77 (skipped) when a packaging tool is missing; scripts/test.sh installs them.
set -euo pipefail

build=$1 version=$2 cmake=$3 cpack=$4

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps file groff lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (apt-get install desktop-file-utils appstream dpkg-dev file groff-base lintian)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

app=example.kez.PhotoVoreruz
icon_sizes=(16 32 48 64 128 256 512)
expected=(
    usr/bin/kez-photo-voreruz
    "usr/share/applications/$app.desktop"
    "usr/share/metainfo/$app.metainfo.xml"
    usr/share/man/man1/kez-photo-voreruz.1.gz
    usr/share/doc/kez-photo-voreruz/copyright
    usr/share/doc/kez-photo-voreruz/changelog.gz
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app.png")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"

# --- The installed tree -----------------------------------------------------------------------
root=$work/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$work/install.log"
(cd "$root" && find . -type f -printf '%P\n' | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the installed files differ from the expected ones (- expected, + installed)"
[[ -x $root/usr/bin/kez-photo-voreruz ]] || fail "the program is not executable"

desktop=$root/usr/share/applications/$app.desktop
metainfo=$root/usr/share/metainfo/$app.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli rejects the metainfo"; }

# The menu entry starts the installed program with the files it is given, under its icon's name.
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Exec) == "kez-photo-voreruz %F" ]] || fail "Exec is '$(key Exec)'"
[[ $(key Icon) == "$app" ]] || fail "Icon is '$(key Icon)', the icons are named $app"

# The description belongs to this desktop entry, this program and this version.
grep -q "<id>$app</id>" "$metainfo" || fail "the metainfo id is not $app"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app.desktop"
grep -q "<binary>kez-photo-voreruz</binary>" "$metainfo" || fail "the metainfo does not provide the binary"
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2 || true)
[[ $newest == "$version" ]] || fail "the newest release in the metainfo is '$newest', the program is $version"

# A software centre offers the program for the same pictures as the file manager's "Open With".
key MimeType | tr ';' '\n' | sed '/^$/d' | sort >"$work/desktop-types"
sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort >"$work/metainfo-types"
[[ -s $work/desktop-types ]] || fail "the desktop entry opens no picture type"
diff -u "$work/desktop-types" "$work/metainfo-types" ||
    fail "MimeType in the desktop entry (-) and the metainfo's mediatypes (+) differ"

for size in "${icon_sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$app.png
    [[ -f $png ]] || continue # already reported
    what=$(file -b "$png")
    [[ $what == "PNG image data, $size x $size,"* ]] || fail "the ${size}x$size icon is: $what"
done

man_warnings=$(gzip -dc "$root/usr/share/man/man1/kez-photo-voreruz.1.gz" | groff -man -ww -z -Tutf8 2>&1)
[[ -z $man_warnings ]] || fail "the manual page does not format cleanly: $man_warnings"

# --- The Debian package -----------------------------------------------------------------------
"$cpack" -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/package/kez-photo-voreruz_${version}_$arch.deb
if [[ ! -f $deb ]]; then
    ls "$work/package"
    fail "cpack made no $(basename "$deb")"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package=kez-photo-voreruz" "Version=$version" "Architecture=$arch" "Section=graphics" \
            "Homepage=https://kez.example/"; do
    [[ $(field "${pair%%=*}") == "${pair#*=}" ]] || fail "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
done
[[ -n $(field Maintainer) ]] || fail "the package names no maintainer"
# The libraries the binary links (found by dpkg-shlibdeps) and the plugins Qt loads at run time.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-image-formats-plugins libheif1 libexiv2-27; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done

# Every error and warning of lintian's fails; its informational and pedantic notes are printed.
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian finds errors or warnings in the package"
cat "$work/lintian.log"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/packaged"
diff -u "$work/expected" "$work/packaged" || fail "the package's files differ from the expected ones (- expected, + packaged)"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package: installed tree and $(basename "$deb") are complete"
