#!/bin/bash
# Installs what the build, the demo and the tests need from Debian 12's
# packages. As root it runs apt-get; otherwise it prints the one line to run.
set -e
# The build of the programs (every voice: scripts/package.sh needs all of these).
BUILD_PKGS="build-essential cmake pkg-config libncurses-dev libespeak-ng-dev libmecab-dev
 libexpat1-dev libcctz-dev dpkg-dev file"
# Speech at run time, the tests, the fuzz targets, the benchmarks and the demo.
PKGS="$BUILD_PKGS libgtest-dev libgmock-dev
 libbenchmark-dev libglib2.0-dev speech-dispatcher espeak-ng
 mecab-ipadic-utf8 faketime tmux locales clang-14 libclang-rt-14-dev
 lintian man-db hyperfine python3 tzdata
 libhamlib-utils"
# node and npm run the independent ADIF reader of the interchange tests; a
# machine that has them from elsewhere keeps its own.
if ! command -v npm >/dev/null; then PKGS="$PKGS nodejs npm"; fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq $missing >/dev/null
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y$missing"
    exit 1
  fi
fi
