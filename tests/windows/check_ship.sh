#!/usr/bin/env bash
# Checks that the extension DLL is one a host can ship:
#   - it holds no debug information, and its .gnu_debuglink names DLL.debug beside it with
#     that file's CRC-32, and the file holds the debug information;
#   - both PE timestamps are the SOURCE_DATE_EPOCH given (the build's, from CMake);
#   - its version resource says CompanyName, ProductName, LegalCopyright, FileVersion
#     and ProductVersion, the latter two the version given;
#   - neither the source nor the build folder is named in it.
#   check_ship.sh OBJDUMP DLL EPOCH VERSION SOURCE_DIR BUILD_DIR
set -euo pipefail
export TZ=UTC
if [ "$#" -ne 6 ]; then
  echo "usage: check_ship.sh OBJDUMP DLL EPOCH VERSION SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
objdump=$1 dll=$2 epoch=$3 version=$4 source_dir=$5 build_dir=$6
debug=$dll.debug
status=0
fail() {
  echo "FAILED: $*" >&2
  status=1
}

sections=$("$objdump" -h "$dll")
if grep -q ' \.debug_' <<<"$sections"; then
  fail "the DLL holds debug sections"
fi
if [ ! -f "$debug" ]; then
  fail "no $debug"
elif ! "$objdump" -h "$debug" | grep -q ' \.debug_info '; then
  fail "$debug holds no .debug_info"
fi

# .gnu_debuglink: the file name, zero-padded to 4 bytes, then the CRC-32 (little-endian).
link=$("$objdump" -s -j .gnu_debuglink "$dll" 2>/dev/null |
       awk '/^ [0-9a-f]+ / { for (i = 2; i <= 5 && i <= NF; i++) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i }')
if [ -z "$link" ]; then
  fail "the DLL has no .gnu_debuglink"
else
  name_hex=$(printf '%s' "$(basename "$debug")" | od -An -tx1 | tr -d ' \n')
  if [ "${link:0:${#name_hex}}" != "$name_hex" ]; then
    fail "the .gnu_debuglink does not name $(basename "$debug")"
  elif [ -f "$debug" ]; then
    crc_le=${link: -8}
    crc=${crc_le:6:2}${crc_le:4:2}${crc_le:2:2}${crc_le:0:2}
    want=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$debug")
    [ "$crc" = "$want" ] || fail "the .gnu_debuglink's CRC $crc is not $debug's ($want)"
  fi
fi

want_stamp=$(printf '%08x' "$epoch")
header=$("$objdump" -p "$dll")
file_stamp=$(date -u -d "$(sed -n -E 's/^Time\/Date[[:space:]]+//p' <<<"$header" | head -1)" +%s)
[ "$file_stamp" = "$epoch" ] || fail "the file header's timestamp is $file_stamp, not $epoch"
export_stamp=$(sed -n -E 's/^Time\/Date stamp[[:space:]]+//p' <<<"$header" | head -1)
[ "$export_stamp" = "$want_stamp" ] || fail "the export table's timestamp is $export_stamp, not $want_stamp"

# The resource's texts are UTF-16: strings -el reads them.
texts=$(strings -el "$dll")
for key in CompanyName ProductName LegalCopyright FileVersion ProductVersion; do
  value=$(grep -A1 -x "$key" <<<"$texts" | sed -n 2p)
  echo "$key: $value"
  [ -n "$value" ] || fail "the version resource has no $key"
done
for key in FileVersion ProductVersion; do
  value=$(grep -A1 -x "$key" <<<"$texts" | sed -n 2p)
  [ "$value" = "$version" ] || fail "$key is '$value', not '$version'"
done

for folder in "$source_dir" "$build_dir"; do
  if strings -a "$dll" | grep -qF "$folder"; then
    fail "the DLL names the folder $folder"
  fi
done
[ "$status" -eq 0 ] && echo "the DLL to ship: ok"
exit $status
