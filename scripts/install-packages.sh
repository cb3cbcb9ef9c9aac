# Sourced by the build scripts: install_packages NAME... installs the Debian packages that are not
# installed yet (as root, or through sudo), waiting while another package manager holds its lock.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}" >&2
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt_get ARGS...: apt-get as root, waiting up to APT_LOCK_WAIT seconds (180) while another apt-get
# or dpkg holds the lock of the package lists or of the package database, instead of failing.
apt_get() {
  local sudo="" waited=0 limit="${APT_LOCK_WAIT:-180}" log status
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  log=$(mktemp)
  while :; do
    status=0
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=10 "$@" >&2 2>"$log" || status=$?
    if [ "$status" -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    if [ "$waited" -lt "$limit" ] && grep -q -E 'Could not get lock|Unable to acquire|Unable to lock' "$log"; then
      [ "$waited" -gt 0 ] || echo "Another package manager is running; waiting for it (at most ${limit} s) ..." >&2
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}

# package_list NAME: the packages listed in scripts/packages/NAME.txt (blank lines and comments
# skipped).
package_list() {
  grep -v -E '^\s*(#|$)' "$(dirname "${BASH_SOURCE[0]}")/packages/$1.txt"
}
