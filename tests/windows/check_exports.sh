#!/usr/bin/env bash
# Checks the export and import tables of the extension DLL, as objdump reads them:
#   - the exports are exactly initialize, processMessage and finalize, undecorated (no
#     leading underscore, no @n of a stdcall name), and the table names the DLL itself;
#   - the DLL imports no DLL of the compiler's runtime (libgcc, libstdc++, winpthreads, or
#     any other lib*.dll): those are linked in statically, so that a host needs nothing
#     beside it but the system's DLLs.
#   check_exports.sh OBJDUMP DLL
set -euo pipefail
if [ "$#" -ne 2 ]; then
  echo "usage: check_exports.sh OBJDUMP DLL" >&2
  exit 2
fi
objdump=$1
dll=$2
expected_exports="finalize initialize processMessage"
expected_name=$(basename "$dll")

dump=$("$objdump" -p "$dll")
# The names of "[Ordinal/Name Pointer] Table", one a line "\t[   0] name".
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
               inside && /^\t\[/ { print $NF; next }
               inside { inside = 0 }' <<<"$dump" | sort | tr '\n' ' ' | sed 's/ $//')
table_name=$(sed -n -E 's/^Name[[:space:]]+[0-9a-fA-F]+[[:space:]]+//p' <<<"$dump" | head -1)
imports=$(sed -n -E 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '\n' ' ' | sed 's/ $//')

echo "exports: $exports"
echo "export table name: $table_name"
echo "imports: $imports"

status=0
if [ "$exports" != "$expected_exports" ]; then
  echo "FAILED: the exports are not exactly: $expected_exports" >&2
  status=1
fi
if [ "$table_name" != "$expected_name" ]; then
  echo "FAILED: the export table names '$table_name', not '$expected_name'" >&2
  status=1
fi
for import in $imports; do
  shopt -s nocasematch
  if [[ "$import" == lib* ]]; then
    echo "FAILED: imports $import, a DLL of the compiler's runtime or another library" >&2
    status=1
  fi
  shopt -u nocasematch
done
[ "$status" -eq 0 ] && echo "the DLL's exports and imports: ok"
exit $status
