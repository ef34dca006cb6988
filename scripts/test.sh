#!/bin/bash
# Installs what is missing, builds, and runs every test: once normally and
# once under AddressSanitizer and UndefinedBehaviorSanitizer; between them
# the Debian package is made, checked, installed and tried.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
export LC_ALL=C.UTF-8
scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")
tests/package_test.sh
scripts/build.sh build-asan -DZARO_SANITIZE=ON
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh --ci; fi
echo "all tests passed"
