#!/bin/sh
# prefs-host.exe under wine: plain and encrypted values written, read and cleared through
# the DLL, as a person drives it, and no value written under the default key alone.
#   prefs_host_check.sh WINE_RUN WINE_PREFIX PREFS_HOST_EXE
set -u
wine_run=$1
prefix=$2
host=$3
app=PrefsHostWineCheck
failed=0

run() { "$wine_run" "$prefix" "$host" --log-level 40 "$@" 2>"$errors" | tr -d '\r'; }

expect() {
  what=$1 expected=$2 got=$3
  if [ "$got" = "$expected" ]; then
    echo "ok: $what: $got"
  else
    echo "FAILED: $what: expected '$expected', got '$got'"
    failed=1
  fi
}

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

expect "plain set" Success "$(run set $app colour blue --global)"
expect "plain get" blue "$(run get $app colour --global)"
expect "encrypted set" Success "$(run set $app token 's3cret value' --global --encrypted)"
if grep -q "default key only" "$errors"; then
  echo "FAILED: the host was told that values are under the default key alone"
  failed=1
fi
expect "encrypted get" "s3cret value" "$(run get $app token --global --encrypted)"
expect "the encrypted value is no plain one" none \
  "$(run get $app token --global --default none)"
expect "encrypted clear" Success "$(run clear $app token --global --encrypted)"
expect "plain clear" Success "$(run clear $app colour --global)"
expect "cleared" none "$(run get $app colour --global --default none)"
exit $failed
