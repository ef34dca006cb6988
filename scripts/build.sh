#!/bin/bash
# build.sh DIR [cmake options...]: configures and builds into DIR. Of CMake's
# output it shows the parts of the build: which are built in, and what keeps
# each of the others out.
set -eo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" |
  sed -n '/the parts of this build/,/^-- Configuring done/{/^-- Configuring done/!p}'
cmake --build "$dir" -j"$(nproc)"
