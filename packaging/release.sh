#!/usr/bin/env bash
# `make release`: the programs players download. Builds every processor
# level of every platform (Linux x86-64, i686 and ARM64; Windows x86-64 and
# i686), each with the tablebase code of Debian's fathom source package
# linked in statically, and writes into dist/ one archive per platform
# (.tar.gz for Linux, .zip for Windows) with the programs, the README, the
# manual page and the licence texts of what is linked in, and SHA256SUMS.
#
#   packaging/release.sh [PLATFORM...]    (default: all five)
#
# JOBS sets the parallel compile jobs; RELEASE_BUILD (default
# build-release) holds the build folders, FATHOM_BUILD (default
# build-fathom) the Fathom builds, which later runs and the other make
# targets reuse; DIST (default dist) receives the archives.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
JOBS=${JOBS:-$(nproc)}
work=${RELEASE_BUILD:-build-release}
dist=${DIST:-dist}
mkdir -p "$work"
work=$(cd "$work" && pwd)
fathom=${FATHOM_BUILD:-build-fathom}
mkdir -p "$fathom"
fathom=$(cd "$fathom" && pwd)

platforms=("$@")
((${#platforms[@]})) || platforms=(linux-x86_64 linux-i686 linux-aarch64 windows-x86_64 windows-i686)

levels_of() {
  case "$1" in
    *-x86_64) echo "x86-64 x86-64-v2 x86-64-v3" ;;
    *-i686) echo "i686 i686-popcnt" ;;
    linux-aarch64) echo "armv8-a" ;;
  esac
}

# The CMake arguments of a platform's build, one a line. The archived Linux
# programs carry the C++ runtime too, so that they need nothing of the
# system but its C library.
platform_flags() {
  local static_runtime="-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc"
  case "$1" in
    linux-x86_64) printf '%s\n' "$static_runtime" ;;
    linux-i686) printf '%s\n' -DVEXAL_M32=ON "$static_runtime" ;;
    linux-aarch64) printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/aarch64-linux-gnu.cmake" "$static_runtime" ;;
    windows-x86_64) printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake" ;;
    windows-i686) printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-i686.cmake" ;;
  esac
}

exe_of() {
  case "$1" in windows-*) echo .exe ;; *) echo "" ;; esac
}

# Builds one level of one platform (the program only) and prints its path.
build_level() {
  local platform=$1 level=$2 dir=$work/$1-$2
  packaging/fathom.sh "$platform" "$fathom/$platform" >&2
  local args
  mapfile -t args < <(platform_flags "$platform")
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVEXAL_TESTS=OFF -DVEXAL_LEVEL="$level" \
    -DVEXAL_FATHOM_ROOT="$fathom/$platform" "${args[@]}" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log" >&2; return 1; }
  cmake --build "$dir" -j "$JOBS" --target Vexal5 >"$dir.build.log" 2>&1 || { tail -n 40 "$dir.build.log" >&2; return 1; }
  echo "$dir/Vexal5$(exe_of "$platform")"
}

# The version of "id name": the engine's name is "Vexal X.Y.Z (bits)".
version_of() {
  sed -n 's/.*std::string("Vexal \([0-9][0-9.]*\)").*/\1/p' engine/commands.cpp | head -n 1
}

# The licence texts of what a platform's programs have linked in.
copy_licences() {
  local platform=$1 to=$2
  mkdir -p "$to"
  cp "$fathom/$platform/share/fathom/copyright" "$to/fathom-copyright.txt"
  cp "$fathom/$platform/share/fathom/LICENSE" "$to/fathom-LICENSE.txt"
  echo "Fathom $(cat "$fathom/$platform/share/fathom/version") (Debian's fathom source package)" >"$to/fathom-version.txt"
  # The GCC runtime (libstdc++, libgcc) is linked in under the GCC Runtime
  # Library Exception.
  local gcc_doc=/usr/share/doc/libstdc++6/copyright
  [ -f "$gcc_doc" ] || gcc_doc=/usr/share/doc/gcc-12-base/copyright
  cp "$gcc_doc" "$to/gcc-runtime-copyright.txt"
  case "$platform" in
    windows-*)
      # The MinGW-w64 runtime and its POSIX threads library.
      cp /usr/share/doc/mingw-w64-common/copyright "$to/mingw-w64-copyright.txt" 2>/dev/null ||
        cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$to/mingw-w64-copyright.txt"
      ;;
  esac
}

version=$(version_of)
[ -n "$version" ] || { echo "release.sh: no version in engine/commands.cpp" >&2; exit 1; }
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)

for platform in "${platforms[@]}"; do
  name=vexal5-$version-$platform
  stage=$work/stage/$name
  rm -rf "$stage"
  mkdir -p "$stage"
  for level in $(levels_of "$platform"); do
    echo "release: $platform $level"
    program=$(build_level "$platform" "$level")
    cp "$program" "$stage/Vexal5-$version-$level$(exe_of "$platform")"
  done
  case "$platform" in
    linux-aarch64) aarch64-linux-gnu-strip "$stage"/Vexal5-* ;;
    linux-*) strip "$stage"/Vexal5-* ;;
  esac
  cp README.md "$stage/README.md"
  cp doc/Vexal5.6 "$stage/Vexal5.6"
  copy_licences "$platform" "$stage/licences"
  rm -f "$dist/$name".tar.gz "$dist/$name".zip
  case "$platform" in
    linux-*) tar -C "$work/stage" --owner=0 --group=0 --sort=name -czf "$dist/$name.tar.gz" "$name" ;;
    windows-*) (cd "$work/stage" && python3 -m zipfile -c "$dist/$name.zip" "$name") ;;
  esac
done

# The checksums of every archive in the folder, this run's and earlier ones.
(cd "$dist" && sha256sum vexal5-"$version"-*.tar.gz vexal5-"$version"-*.zip 2>/dev/null >SHA256SUMS || true)
(cd "$dist" && sha256sum -c --quiet SHA256SUMS)
echo "release: $(wc -l <"$dist/SHA256SUMS") archives in $dist"
cat "$dist/SHA256SUMS"
