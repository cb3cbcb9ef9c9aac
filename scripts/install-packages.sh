# Sourced by the build scripts: install_packages NAME... installs the Debian packages that are not
# installed yet (as root, or through sudo).
install_packages() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# package_list NAME: the packages listed in scripts/packages/NAME.txt (blank lines and comments
# skipped).
package_list() {
  grep -v -E '^\s*(#|$)' "$(dirname "${BASH_SOURCE[0]}")/packages/$1.txt"
}
