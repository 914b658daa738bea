#!/usr/bin/env bash
# The emulator of e2e_test: cmake/wine-run in a wine prefix of the test program's own, whose
# user shell folders LocalAppData and RoamingAppData are the variables LOCALAPPDATA and
# APPDATA (REG_EXPAND_SZ "%LOCALAPPDATA%", "%APPDATA%"). The library the test loads asks the
# shell for its known folders, so in this prefix they are the folders each test's sandbox
# points those variables at (docs/windows-build.md, "The e2e suite under wine").
#   e2e_wine_run.sh WINE_RUN PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
if [ "$#" -lt 3 ]; then
  echo "usage: e2e_wine_run.sh WINE_RUN PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
wine_run=$1
prefix=$2
shift 2
stamp=$prefix/.tavprefs-shell-folders
if [ ! -f "$stamp" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
      "$wine_run" "$prefix" reg add "$folders" /v "Local AppData" /t REG_EXPAND_SZ \
        /d "%LOCALAPPDATA%" /f >/dev/null
      "$wine_run" "$prefix" reg add "$folders" /v AppData /t REG_EXPAND_SZ \
        /d "%APPDATA%" /f >/dev/null
      # Written to the prefix's files before any test counts on them.
      WINEPREFIX=$prefix wineserver --wait
      touch "$stamp"
    fi
  ) 9>"$prefix.shell-folders.lock"
fi
exec "$wine_run" "$prefix" "$@"
