#!/usr/bin/env bash
# The Debian packages of this build tree: made with CPack (the DEB generator), then checked
# by check_packages.sh (names, dependencies, contents, and the programs run from a scratch
# root the packages are extracted into). Made a second time into another folder, they must
# be the same bytes: nothing of the moment or the folder of packaging goes into them.
#
# usage: package_test.sh BUILD_DIR SOURCE_DIR CPACK
set -euo pipefail
build=$1
source=$2
cpack=$3

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed (not a Debian system): no Debian packages to check"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavprefs-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

make_packages() {
  echo "== cpack -G DEB -B $1"
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$1" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    echo "FAIL: cpack" >&2
    exit 1
  }
  rm -rf "$1/_CPack_Packages"
}
make_packages "$scratch/packages"
"$source/tests/install/check_packages.sh" "$scratch/packages"

make_packages "$scratch/again"
for package in "$scratch/packages"/*; do
  cmp -s "$package" "$scratch/again/$(basename "$package")" ||
    { echo "FAIL: $(basename "$package") is not the same when made again" >&2; exit 1; }
done
echo "ok: made again, the packages are the same bytes"
