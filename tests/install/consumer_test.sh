#!/usr/bin/env bash
# The library as a host developer gets it from `cmake --install`: installed into a scratch
# prefix, then a tiny host project (tests/install/consumer/, copied outside the tree) finds
# it once through the CMake package and once through pkg-config, compiles against the
# boundary header alone, loads the installed library with dlopen (and, once more, links
# against it) and sends a message no handler takes: the answer is empty and the extension
# logs its "MethodNotFound" warning. The installed prefs-host must find the installed
# library by itself.
#
# usage: consumer_test.sh BUILD_DIR SOURCE_DIR CMAKE C_COMPILER [EXTRA_C_FLAGS]
set -euo pipefail
build=$1
source=$2
cmake=$3
cc=$4
cflags="-std=c99 -pedantic -Wall -Wextra -Werror ${5:-}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavprefs-consumer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
# Everything runs on a machine of its own inside the scratch folder.
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export TMPDIR=$scratch/tmp/ BRUME_SYSROOT=$scratch/sysroot
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$BRUME_SYSROOT"
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs a tiny host; it must print the empty answer and the warning.
check_host() {
  local what=$1
  shift
  local out
  out=$("$@") || fail "$what: exit $? (output: $out)"
  grep -qx "answer: ''" <<<"$out" || fail "$what: the answer is not empty: $out"
  grep -qx "host log 20: MethodNotFound" <<<"$out" || fail "$what: no MethodNotFound warning: $out"
  echo "ok: $what"
}

echo "== cmake --install --prefix $prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log"
  fail "cmake --install"
}
pc=$(find "$prefix" -name tavprefs.pc -path '*/pkgconfig/*')
[ -n "$pc" ] || fail "no tavprefs.pc installed"
libdir=$(dirname "$(dirname "$pc")")
soname=libTavPrefsCoreExt.so.1
[ -L "$libdir/$soname" ] || fail "$libdir/$soname is not a link"
real=$(readlink "$libdir/$soname")
[[ $real == libTavPrefsCoreExt.so.1.*.* && -f $libdir/$real ]] || fail "$soname points at '$real'"
[ "$(readlink "$libdir/libTavPrefsCoreExt.so")" = "$soname" ] || fail "no unversioned link"
objdump -p "$libdir/$real" | grep -qE "SONAME +$soname\$" || fail "the library's SONAME is not $soname"
for file in include/tavprefs/extension.h bin/prefs-host bin/tavconfig-sign bin/tavvault \
            share/man/man1/prefs-host.1.gz share/man/man1/tavconfig-sign.1.gz \
            share/man/man1/tavvault.1.gz share/doc/libtavprefscoreext-dev/messages.md; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -f "$libdir/cmake/TavPrefs/TavPrefsConfig.cmake" ] || fail "no CMake package"
echo "ok: layout"

echo "== the installed prefs-host"
"$prefix/bin/prefs-host" send Anything '<tavprefs/>' >"$scratch/host.out" 2>"$scratch/host.err" ||
  fail "prefs-host send: $(cat "$scratch/host.err")"
grep -q "MethodNotFound: WARN: Anything message is not defined" "$scratch/host.err" ||
  fail "prefs-host send: $(cat "$scratch/host.err")"
echo "ok: prefs-host finds the installed library"

echo "== through the CMake package"
cp -r "$source/tests/install/consumer" "$scratch/cmake-host"
"$cmake" -S "$scratch/cmake-host" -B "$scratch/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="${5:-}" \
  >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "configuring the CMake host"; }
grep -qx "TavPrefs_DIR:PATH=$libdir/cmake/TavPrefs" "$scratch/cmake-host/build/CMakeCache.txt" ||
  fail "find_package took another TavPrefs: $(grep TavPrefs_DIR "$scratch/cmake-host/build/CMakeCache.txt")"
"$cmake" --build "$scratch/cmake-host/build" >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log"; fail "building the CMake host"; }
check_host "CMake, dlopen" "$scratch/cmake-host/build/tiny-host"
check_host "CMake, linked" "$scratch/cmake-host/build/linked-host"

echo "== through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --variable=pcfiledir tavprefs)" = "$libdir/pkgconfig" ] || fail "pkg-config took another tavprefs"
[ -f "$(pkg-config --variable=extension tavprefs)" ] || fail "the extension variable names no file"
cp -r "$source/tests/install/consumer" "$scratch/pc-host"
make -C "$scratch/pc-host" CC="$cc" CFLAGS="$cflags" >"$scratch/make.log" 2>&1 ||
  { cat "$scratch/make.log"; fail "building the pkg-config host"; }
check_host "pkg-config, dlopen" "$scratch/pc-host/tiny-host"
check_host "pkg-config, linked" env LD_LIBRARY_PATH="$(pkg-config --variable=libdir tavprefs)" \
  "$scratch/pc-host/linked-host"
