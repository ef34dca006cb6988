#!/bin/bash
# The Debian package as a user gets it: scripts/package.sh builds it (and
# refuses a build that would leave a voice out); lintian
# finds no error in it; `cmake --install` to a prefix gives the same files; the
# manual pages render without a warning; then it is installed (as root with
# apt-get, and removed again afterwards; otherwise unpacked into a folder),
# and the installed zaro answers --version, makes the sample log, writes it
# back with /t byte for byte, and `man -w zaro` finds its page.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export LC_ALL=C.UTF-8
work=$(mktemp -d /tmp/zaro-package-test.XXXXXX)
installed_here=0
cleanup() {
  if [ $installed_here -eq 1 ]; then
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 zaro >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

deb=$(scripts/package.sh "$work" | tail -1)
[ -f "$deb" ] || fail "no package made"
version=$(dpkg-deb --field "$deb" Version)
want_version=$(sed -n 's/^inline constexpr char kZaroVersion\[\] = "\(.*\)";/\1/p' \
  build-package/generated/common/version.h)
[ "$(basename "$deb")" = "zaro_${version}_$(dpkg --print-architecture).deb" ] || fail "package name $(basename "$deb")"
[ "$version" = "$want_version" ] || fail "package version $version, project version $want_version"
echo "package: $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# What every run needs: the C and C++ libraries and ncursesw, and cctz, the
# time zone library (a C++ library of classes, which cannot be loaded with
# dlopen as the others are; 110 KB, in Debian's main). Anything more would be
# a library linked into the programs that only some runs use (the speech
# engines, MeCab and expat are loaded with dlopen when used).
extra=$(echo "$depends" | tr ',' '\n' | awk '{print $1}' |
  grep -Ev '^(libc6|libgcc-s1|libstdc\+\+6|libncursesw6|libtinfo6|libcctz2)$' | tr '\n' ' ' || true)
[ -z "$extra" ] || fail "Depends names more than every run needs: $extra"

# The package's build stops where a voice or expat would be left out, and
# names each development package (their headers hidden from CMake here; cctz's too).
if cmake -S . -B "$work/no-voices" -DBUILD_TESTING=OFF -DZARO_ALL_VOICES=ON -DCMAKE_IGNORE_PATH=/usr/include \
    >"$work/no-voices.log" 2>&1; then
  fail "a build without the espeak-ng, MeCab and expat headers was configured for the package"
fi
for pkg in libespeak-ng-dev libmecab-dev libexpat1-dev libcctz-dev; do
  tr '\n' ' ' <"$work/no-voices.log" | grep -q -- "$pkg" || fail "the refused build does not name $pkg: $(cat "$work/no-voices.log")"
done

# lintian: every tag is shown; an error fails the test.
lintian --fail-on error --info "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

# The same files from `cmake --install` as in the package.
cmake --install build-package --prefix "$work/prefix/usr" >/dev/null
(cd "$work/prefix" && find . -type f | sort) >"$work/installed.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/packaged.txt"
diff -u "$work/packaged.txt" "$work/installed.txt" || fail "cmake --install and the package differ"

# The manual pages: no warning from man, and lexgrog finds each one's NAME line.
for page in "$work"/prefix/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $(basename "$page"): $warnings"
  lexgrog "$page" >/dev/null || fail "lexgrog cannot read $(basename "$page")"
done

# Installed as a user installs it, or unpacked where that cannot be done.
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null && ! dpkg-query -W zaro >/dev/null 2>&1; then
  installed_here=1
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install of the package failed"; }
  bin=/usr/bin
  man_page=$(man -w zaro)
  [ "$man_page" = /usr/share/man/man1/zaro.1.gz ] || fail "man -w zaro gives '$man_page'"
  examples=/usr/share/doc/zaro/examples
else
  dpkg-deb -x "$deb" "$work/root"
  bin=$work/root/usr/bin
  man_page=$(MANPATH="$work/root/usr/share/man" man -w zaro)
  [ "$man_page" = "$work/root/usr/share/man/man1/zaro.1.gz" ] || fail "man -w zaro gives '$man_page'"
  examples=$work/root/usr/share/doc/zaro/examples
fi
for prog in zaro awdconv clubconv; do
  [ "$("$bin/$prog" --version)" = "$prog $version" ] || fail "$prog --version"
done

# The sample log: made from the sample backup text, written back with /t.
mkdir "$work/log"
cp "$examples"/* "$work/log/"
cd "$work/log"
set +e
printf '1\n' | ZARO_SPEECH=none "$bin/zaro" /b ZARO.CFG SAMPLE.TXT >restore.out
rc=$?
ZARO_SPEECH=none "$bin/zaro" /t ZARO.CFG backup.txt >backup.out
rc_t=$?
set -e
[ $rc -eq 1 ] && [ $rc_t -eq 1 ] || fail "zaro /b, /t ended with $rc, $rc_t"
grep -q '3 件 登録' restore.out || fail "zaro /b: $(cat restore.out)"
grep -q '3 件 作成' backup.out || fail "zaro /t: $(cat backup.out)"
cmp SAMPLE.TXT backup.txt || fail "the sample log written back differs from the sample text"
cd "$root"
echo "package test passed ($bin)"
