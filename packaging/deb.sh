#!/usr/bin/env bash
# `make deb`: a Debian package of the engine for this machine's
# architecture, vexal5_VERSION_ARCH.deb in dist/: the baseline program in
# /usr/games (linked against Debian's libfathom1 for the tablebases), its
# manual page in section 6, the copyright file and a changelog.
#
# JOBS sets the parallel compile jobs; DEB_BUILD (default build-deb) is the
# build folder; DIST (default dist) receives the package.
set -euo pipefail

cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
build=${DEB_BUILD:-build-deb}
dist=${DIST:-dist}
arch=$(dpkg --print-architecture)
case "$arch" in
  amd64) level=x86-64 ;;
  i386) level=i686 ;;
  arm64) level=armv8-a ;;
  *) echo "deb.sh: no processor level for $arch" >&2; exit 1 ;;
esac
version=$(sed -n 's/.*std::string("Vexal \([0-9][0-9.]*\)").*/\1/p' engine/commands.cpp | head -n 1)
[ -n "$version" ] || { echo "deb.sh: no version in engine/commands.cpp" >&2; exit 1; }

mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXAL_TESTS=OFF -DVEXAL_LEVEL="$level" \
  -DVEXAL_FATHOM_ROOT= -DVEXAL_PIE=ON >"$build/package-configure.log" 2>&1 || { cat "$build/package-configure.log" >&2; exit 1; }
grep -q 'Syzygy tablebases: on' "$build/package-configure.log" ||
  { echo "deb.sh: the package needs Debian's libfathom-dev" >&2; exit 1; }
cmake --build "$build" -j "$JOBS" --target Vexal5 >"$build/package-build.log" 2>&1 || { tail -n 40 "$build/package-build.log" >&2; exit 1; }

root=$(mktemp -d)
chmod 755 "$root"
trap 'rm -rf "$root"' EXIT
doc=$root/usr/share/doc/vexal5
install -d "$root/DEBIAN" "$root/usr/games" "$root/usr/share/man/man6" "$doc"
install -m 755 "$build/Vexal5" "$root/usr/games/Vexal5"
strip --remove-section=.comment --remove-section=.note "$root/usr/games/Vexal5"
gzip -9n <doc/Vexal5.6 >"$root/usr/share/man/man6/Vexal5.6.gz"
chmod 644 "$root/usr/share/man/man6/Vexal5.6.gz"
install -m 644 packaging/debian/copyright "$doc/copyright"
date=$(date -R -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")
cat >"$root/changelog" <<EOF
vexal5 ($version) unstable; urgency=medium

  * Release $version.

 -- Vexal5 developers <vexal5@example.org>  $date
EOF
gzip -9n <"$root/changelog" >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
rm "$root/changelog"

# The libraries the program needs, as dpkg-shlibdeps names them (it wants
# a debian/control beside it); libfathom1 is among them.
shlib=$(mktemp -d)
mkdir -p "$shlib/debian"
printf 'Source: vexal5\n\nPackage: vexal5\nArchitecture: any\n' >"$shlib/debian/control"
depends=$(cd "$shlib" && dpkg-shlibdeps -O "$root/usr/games/Vexal5" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
rm -rf "$shlib"
[[ $depends == *libfathom1* ]] || { echo "deb.sh: the program does not link libfathom1 ($depends)" >&2; exit 1; }

(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
chmod 644 "$root/DEBIAN/md5sums"
size=$(du -k -s --exclude=DEBIAN "$root" | cut -f 1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$size/" \
  packaging/debian/control >"$root/DEBIAN/control"
mkdir -p "$dist"
out=$dist/vexal5_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
echo "deb.sh: $out"
