#!/usr/bin/env bash
# Builds the Syzygy probing library from Debian's fathom source package as a
# static library for one target, with the compile flags of the package's
# debian/rules, so that every program we ship probes the tables with the
# same code as the Linux programs built against Debian's shared library.
#
#   packaging/fathom.sh TARGET OUT
#
# TARGET: linux-x86_64, linux-i686, linux-aarch64, windows-x86_64 or
# windows-i686. OUT receives include/tbprobe.h, lib/libfathom.a and
# share/fathom/ (the package's copyright file and version). A finished OUT
# is left as it is, so later steps reuse it. The source package is fetched
# once into FATHOM_SOURCE_CACHE (default: build-fathom/source beside OUT).
# A machine whose apt has no source entry gets one for the main archive.
set -euo pipefail

target=${1:?usage: fathom.sh TARGET OUT}
out=${2:?usage: fathom.sh TARGET OUT}
case "$target" in
  linux-x86_64) cc=gcc; debarch=amd64; flags=(-m64 -fPIC) ;;
  linux-i686) cc=gcc; debarch=i386; flags=(-m32 -fPIC) ;;
  linux-aarch64) cc=aarch64-linux-gnu-gcc; debarch=arm64; flags=(-fPIC) ;;
  # PE code needs no -fPIC (the compiler would only warn that it ignores it).
  windows-x86_64) cc=x86_64-w64-mingw32-gcc-posix; debarch=amd64; flags=() ;;
  windows-i686) cc=i686-w64-mingw32-gcc-posix; debarch=i386; flags=() ;;
  *) echo "fathom.sh: unknown target $target" >&2; exit 2 ;;
esac
ar=${cc%-gcc*}-ar
[ "$cc" = gcc ] && ar=ar

if [ -f "$out/lib/libfathom.a" ] && [ -f "$out/include/tbprobe.h" ]; then
  exit 0
fi

cache=${FATHOM_SOURCE_CACHE:-$(dirname "$out")/source}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

have_source_entry() {
  apt-get source --print-uris fathom >/dev/null 2>&1
}

add_source_entry() {
  # The deb-src twin of the first entry of the main archive.
  local list=/etc/apt/sources.list.d/vexal-deb-src.sources
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-stable}")
  echo "fathom.sh: adding a deb-src entry for $suite in $list"
  cat >"$list" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq
}

srcdir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name 'fathom-*' | head -n 1)
if [ -z "$srcdir" ]; then
  command -v dpkg-source >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev >/dev/null
  have_source_entry || add_source_entry
  (cd "$cache" && apt-get source -qq fathom >/dev/null 2>&1) || { (cd "$cache" && apt-get source fathom); exit 1; }
  srcdir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name 'fathom-*' | head -n 1)
fi
[ -f "$srcdir/debian/rules" ] || { echo "fathom.sh: no debian/rules in $srcdir" >&2; exit 1; }

# tbprobe.o as the package's debian/rules compiles it: its CFLAGS line
# (read from the file, so that a new package version brings its own), with
# dpkg-buildflags' flags for the target's architecture under the hardening
# the rules ask for.
rules_cflags=$(sed -n '/^CFLAGS[[:space:]]*=/{:a;/\\$/{N;s/\\\n/ /;ba};s/^CFLAGS[[:space:]]*=//;p}' "$srcdir/debian/rules")
hardening=$(sed -n 's/^export DEB_BUILD_MAINT_OPTIONS[[:space:]]*=[[:space:]]*//p' "$srcdir/debian/rules")
buildflags() {
  (cd "$srcdir" && DEB_BUILD_MAINT_OPTIONS="$hardening" DEB_HOST_ARCH="$debarch" dpkg-buildflags --get "$1")
}
rules_cflags=${rules_cflags//'$(shell dpkg-buildflags --get CFLAGS)'/$(buildflags CFLAGS)}
rules_cflags=${rules_cflags//'$(CPPFLAGS)'/$(buildflags CPPFLAGS)}
read -r -a cflags <<<"$rules_cflags"
case "$target" in
  windows-*)
    # MinGW's stack protector and fortified calls live in libssp, which
    # seeds its canary through ADVAPI32: a Windows program must need no
    # DLL beyond the system's core ones, so that hardening stays out.
    kept=()
    for f in "${cflags[@]}"; do
      [[ $f == -fstack-protector* || $f == -D_FORTIFY_SOURCE=* ]] || kept+=("$f")
    done
    cflags=("${kept[@]}")
    ;;
esac
version=$(cd "$srcdir" && dpkg-parsechangelog -S Version)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$srcdir" && "$cc" "${flags[@]}" "${cflags[@]}" -I src -c src/tbprobe.c -o "$work/tbprobe.o")
mkdir -p "$out/include" "$out/lib" "$out/share/fathom"
rm -f "$out/lib/libfathom.a"
"$ar" rcs "$out/lib/libfathom.a" "$work/tbprobe.o"
cp "$srcdir/src/tbprobe.h" "$srcdir/src/tbconfig.h" "$out/include/"
cp "$srcdir/debian/copyright" "$out/share/fathom/copyright"
[ -f "$srcdir/LICENSE" ] && cp "$srcdir/LICENSE" "$out/share/fathom/LICENSE"
echo "$version" >"$out/share/fathom/version"
echo "fathom.sh: Fathom $version for $target in $out"
