#!/bin/bash
# package.sh [OUTDIR]: builds the Debian package zaro_VERSION_ARCH.deb in
# Release (without the tests) with CPack, from the same install rules as
# `cmake --install`, and leaves it in OUTDIR (default: build-package/).
#
# The package holds every voice or is not made: the packages the build needs
# are installed first (as root; otherwise the one apt-get line to run is
# printed and nothing is built), CMake's summary of the parts is shown, and a
# build that would leave out the speech-dispatcher client, the espeak-ng
# voice, MeCab's readings, expat or cctz stops, naming the development package.
# Progress goes to standard error; the package's path is the last line of
# standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
# What the package's build needs (scripts/setup.sh installs these too).
. scripts/packages.sh
ensure_packages package.sh $BUILD_PKGS
# Debian's hardening flags, as a package built by dpkg-buildpackage gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
rm -f build-package/zaro_*.deb
echo "package.sh: configuring (build-package/)" >&2
mkdir -p build-package
if ! cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZARO_ALL_VOICES=ON \
    >build-package/cmake.log 2>&1; then
  # CMake's own words: which part would be left out, and its package.
  sed -n '/CMake Error/,$p' build-package/cmake.log >&2
  echo "package.sh: no package made" >&2
  exit 1
fi
# The summary of the parts this build holds.
sed -n '/the parts of this build/,/^-- Configuring done/p' build-package/cmake.log | grep -v '^-- Configuring done' >&2
echo "package.sh: building with $(nproc) jobs" >&2
# One line each tenth of the way (the whole build is in build-package/build.log).
if ! cmake --build build-package -j"$(nproc)" 2>&1 | tee build-package/build.log |
    awk '/^\[ *[0-9]+%\]/ { p = substr($0, 2, index($0, "%") - 2) + 0
                             if (p >= shown + 10) { shown = p - p % 10; print "package.sh: " shown "% built"; fflush() } }' >&2; then
  tail -40 build-package/build.log >&2
  echo "package.sh: the build failed; no package made (build-package/build.log)" >&2
  exit 1
fi
echo "package.sh: making the package" >&2
if ! (cd build-package && cpack -G DEB >cpack.log 2>&1); then
  cat build-package/cpack.log >&2
  exit 1
fi
deb=$(ls -t build-package/zaro_*.deb | head -1)
mkdir -p "$out"
if [ "$(realpath "$out")" != "$(realpath build-package)" ]; then
  cp "$deb" "$out/"
  deb=$out/$(basename "$deb")
fi
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Suggests
echo "$deb"
