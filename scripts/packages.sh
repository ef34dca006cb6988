# Sourced by setup.sh and package.sh: the Debian packages the build needs,
# and the one way both install what is missing.

# The build of the programs (every voice: package.sh needs all of these).
BUILD_PKGS="build-essential cmake pkg-config libncurses-dev libespeak-ng-dev libmecab-dev
 libexpat1-dev libcctz-dev dpkg-dev file"

# ensure_packages WHO PKG...: installs the packages that are not installed
# (as root), or prints the one apt-get line to run and returns 1. WHO starts
# the lines it prints on standard error.
ensure_packages() {
  local who=$1; shift
  local missing="" p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" = 0 ]; then
    echo "$who: installing$missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 $missing >/dev/null
  else
    echo "$who: packages that are not installed are needed. Run as root:" >&2
    echo "  apt-get install -y$missing" >&2
    return 1
  fi
}
