#!/bin/bash
# Installs what is missing, builds, makes a demo folder with a control file
# and the sample lists converted, and runs zaro there.
set -e
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh
scripts/build.sh build
mkdir -p demo
cp data/*AJA.TXT data/club.txt demo/ 2>/dev/null || true
cd demo
areas=$(ls *AJA.TXT 2>/dev/null | cut -c1 | tr -d '\n')
printf '%s\033' "$areas" | "$root/build/awdconv" /b >/dev/null || true
[ -f club.txt ] && "$root/build/clubconv" /b >/dev/null || true
if [ ! -f ZARO.CFG ]; then
  printf 'DATA_PATH=./\r\nAJAPATH=./\r\nDATABASE1=club.dbl\r\nRSNUM=599\r\nAUTOJUMP=Y\r\n' > ZARO.CFG
fi
exec "$root/build/zaro" ZARO.CFG
