#!/usr/bin/env bash
# The Debian packages of this build tree: made with CPack (the DEB generator), then checked
# by check_packages.sh (names, dependencies, contents, and the programs run from a scratch
# root the packages are extracted into).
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

echo "== cpack -G DEB"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  echo "FAIL: cpack" >&2
  exit 1
}
"$source/tests/install/check_packages.sh" "$scratch/packages"
