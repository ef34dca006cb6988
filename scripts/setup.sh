#!/bin/bash
# Installs what the build, the demo and the tests need from Debian 12's
# packages. As root it runs apt-get; otherwise it prints the one line to run.
set -e
. "$(dirname "$0")/packages.sh"
# Speech at run time, the tests, the fuzz targets, the benchmarks and the demo.
PKGS="$BUILD_PKGS libgtest-dev libgmock-dev
 libbenchmark-dev libglib2.0-dev speech-dispatcher espeak-ng
 mecab-ipadic-utf8 faketime tmux locales clang-14 libclang-rt-14-dev
 lintian man-db hyperfine python3 tzdata
 libhamlib-utils"
# node and npm run the independent ADIF reader of the interchange tests; a
# machine that has them from elsewhere keeps its own.
if ! command -v npm >/dev/null; then PKGS="$PKGS nodejs npm"; fi
ensure_packages setup.sh $PKGS
