#!/bin/bash
# package.sh [OUTDIR]: builds the Debian package zaro_VERSION_ARCH.deb in
# Release (without the tests) with CPack, from the same install rules as
# `cmake --install`, and leaves it in OUTDIR (default: build-package/).
# Prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
for tool in cmake cpack dpkg-shlibdeps dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "package.sh: $tool is missing (apt-get install cmake dpkg-dev)" >&2
    exit 1
  fi
done
# Debian's hardening flags, as a package built by dpkg-buildpackage gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
rm -f build-package/zaro_*.deb
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j"$(nproc)" >/dev/null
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
