#!/usr/bin/env bash
# Checks the three Debian packages in PACKAGE_DIR and their two -dbgsym packages: their
# names, versions and dependencies (the Debian runtime packages of SQLite, Crypto++ and
# pugixml, and the library package by exact version), Multi-Arch, the library's symbols
# file against its exports, what each one holds (no file in two of them), that every binary
# is stripped, hardened (stack protector, relocations read-only and bound at start,
# programs position-independent) and has its debugging file in a -dbgsym package, and that the
# programs run from a scratch root the packages are extracted into with `dpkg -x`:
# prefs-host finds the extracted library by itself.
#
# usage: check_packages.sh PACKAGE_DIR
set -euo pipefail
dir=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

package_file() {
  local found=("$dir/$1"_*.${2:-deb})
  [ "${#found[@]}" -eq 1 ] && [ -f "${found[0]}" ] || fail "no single package $1 in $dir"
  echo "${found[0]}"
}
# The package names of a package's Depends field, one a line.
depended_on() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'; }
# The paths (and link targets) a package holds.
contents() { dpkg-deb -c "$1" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }'; }
holds() {
  contents "$1" | grep -qE "$2" || fail "$(basename "$1") holds nothing matching $2"
}

runtime=$(package_file libtavprefscoreext1)
dev=$(package_file libtavprefscoreext-dev)
tools=$(package_file tavprefs-tools)
runtime_dbgsym=$(package_file libtavprefscoreext1-dbgsym ddeb)
tools_dbgsym=$(package_file tavprefs-tools-dbgsym ddeb)
[ "$(find "$dir" -maxdepth 1 -name '*.deb' | wc -l)" -eq 3 ] || fail "more packages than three in $dir"
[ "$(find "$dir" -maxdepth 1 -name '*.ddeb' | wc -l)" -eq 2 ] || fail "more -dbgsym packages than two in $dir"
version=$(dpkg-deb -f "$runtime" Version)
for deb in "$dev" "$tools" "$runtime_dbgsym" "$tools_dbgsym"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
done
echo "ok: three packages and two -dbgsym packages of version $version"

for deb in "$runtime" "$dev" "$runtime_dbgsym"; do
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$(basename "$deb") is not Multi-Arch: same"
done
echo "ok: Multi-Arch"

for needed in libsqlite3-0 libcrypto++8 libpugixml1v5 libc6 libstdc++6; do
  depended_on "$runtime" | grep -qxF "$needed" || fail "libtavprefscoreext1 does not depend on $needed"
done
for deb in "$dev" "$tools" "$runtime_dbgsym"; do
  dpkg-deb -f "$deb" Depends | grep -qF "libtavprefscoreext1 (= $version)" ||
    fail "$(basename "$deb") does not depend on libtavprefscoreext1 (= $version)"
done
dpkg-deb -f "$tools_dbgsym" Depends | grep -qF "tavprefs-tools (= $version)" ||
  fail "$(basename "$tools_dbgsym") does not depend on tavprefs-tools (= $version)"
echo "ok: dependencies"

holds "$runtime" '/libTavPrefsCoreExt\.so\.1 -> libTavPrefsCoreExt\.so\.1\.[0-9]+\.[0-9]+$'
holds "$runtime" '/libTavPrefsCoreExt\.so\.1\.[0-9]+\.[0-9]+$'
holds "$runtime" '^\./usr/share/doc/libtavprefscoreext1/copyright$'
if contents "$runtime" | grep -qE '/libTavPrefsCoreExt\.so( |$)'; then
  fail "the runtime package holds the unversioned link"
fi
holds "$dev" '/libTavPrefsCoreExt\.so -> libTavPrefsCoreExt\.so\.1$'
holds "$dev" '^\./usr/include/tavprefs/extension\.h$'
holds "$dev" '/pkgconfig/tavprefs\.pc$'
holds "$dev" '/cmake/TavPrefs/TavPrefsConfig\.cmake$'
holds "$dev" '/cmake/TavPrefs/TavPrefsTargets\.cmake$'
holds "$dev" '^\./usr/share/doc/libtavprefscoreext-dev/messages\.md$'
for program in prefs-host tavconfig-sign tavvault; do
  holds "$tools" "^\./usr/bin/$program\$"
  holds "$tools" "^\./usr/share/man/man1/$program\.1\.gz\$"
done
duplicates=$(for deb in "$runtime" "$dev" "$tools"; do contents "$deb" | grep -v '/$'; done | sort | uniq -d)
[ -z "$duplicates" ] || fail "files in two packages: $duplicates"
echo "ok: contents"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavprefs-root.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
for deb in "$runtime" "$dev" "$tools"; do dpkg -x "$deb" "$root"; done
debug_root=$scratch/debug
for deb in "$runtime_dbgsym" "$tools_dbgsym"; do dpkg -x "$deb" "$debug_root"; done

library=$(find "$root" -name 'libTavPrefsCoreExt.so.1.*' -type f)
dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./symbols >"$scratch/symbols" ||
  fail "libtavprefscoreext1 has no symbols file"
exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort)
listed=$(awk '/^ / { sub(/@Base$/, "", $1); print $1 }' "$scratch/symbols" | sort)
[ "$exported" = "$listed" ] || fail "the symbols file lists '$listed', the library exports '$exported'"
head -1 "$scratch/symbols" | grep -qx 'libTavPrefsCoreExt\.so\.1 libtavprefscoreext1 #MINVER#' ||
  fail "the symbols file is not for libTavPrefsCoreExt.so.1: $(head -1 "$scratch/symbols")"
echo "ok: the symbols file lists the exports"

# The packages' architecture is that of the binaries (a 32-bit build makes i386 packages).
case $(readelf -h "$library" | sed -n 's/^ *Machine: *//p') in
  "Intel 80386") machine_architecture=i386 ;;
  "Advanced Micro Devices X86-64") machine_architecture=amd64 ;;
  *) machine_architecture="" ;;
esac
if [ -n "$machine_architecture" ]; then
  for deb in "$runtime" "$dev" "$tools" "$runtime_dbgsym" "$tools_dbgsym"; do
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$machine_architecture" ] ||
      fail "$(basename "$deb") is not of the binaries' architecture $machine_architecture"
  done
  echo "ok: the packages are $machine_architecture, as the binaries"
fi

# (Each listing is read whole before it is searched: grep -q ending a pipe early would
# fail the pipe.)
for binary in "$library" "$root"/usr/bin/*; do
  name=$(basename "$binary")
  sections=$(readelf -S "$binary")
  segments=$(readelf -l "$binary")
  dynamic=$(readelf -d "$binary")
  symbols=$(nm -D "$binary")
  grep -qE ' \.(symtab|debug_info|comment) ' <<<"$sections" && fail "$name is not stripped"
  grep -q GNU_RELRO <<<"$segments" || fail "$name has no read-only relocations"
  grep -qE 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$name is not bound at start"
  grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  id=$(readelf -n "$binary" | awk '/Build ID:/ { print $3 }')
  [ -f "$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    fail "no debugging file of $name (build id '$id') in the -dbgsym packages"
done
for program in "$root"/usr/bin/*; do
  header=$(readelf -h "$program")
  grep -q 'Type: *DYN' <<<"$header" || fail "$(basename "$program") is not position-independent"
done
echo "ok: the binaries are stripped and hardened, their debugging files are in the -dbgsym packages"
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export TMPDIR=$scratch/tmp/ BRUME_SYSROOT=$scratch/sysroot
mkdir -p "$HOME" "$TMPDIR"
unset LD_LIBRARY_PATH

"$root/usr/bin/prefs-host" --help >"$scratch/help.out" || fail "prefs-host --help: exit $?"
head -1 "$scratch/help.out" | grep -q '^usage: prefs-host ' || fail "prefs-host --help: $(head -3 "$scratch/help.out")"
"$root/usr/bin/prefs-host" send Anything >/dev/null 2>"$scratch/send.err" ||
  fail "prefs-host send from the scratch root: $(cat "$scratch/send.err")"
grep -q "MethodNotFound: WARN: Anything message is not defined" "$scratch/send.err" ||
  fail "prefs-host send from the scratch root: $(cat "$scratch/send.err")"
for program in tavconfig-sign tavvault; do
  "$root/usr/bin/$program" --help >/dev/null || fail "$program --help: exit $?"
done
pc=$(find "$root" -name tavprefs.pc)
[ -f "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=extension tavprefs)" ] ||
  fail "tavprefs.pc in the scratch root names no library"
echo "ok: the programs run from the scratch root"
