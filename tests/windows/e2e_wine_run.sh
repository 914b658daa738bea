#!/usr/bin/env bash
# The emulator of e2e_test: cmake/wine-run in a wine prefix of the test program's own, whose
# user shell folders LocalAppData and RoamingAppData are the variables LOCALAPPDATA and
# APPDATA (REG_EXPAND_SZ "%LOCALAPPDATA%", "%APPDATA%"). The library the test loads asks the
# shell for its known folders, so in this prefix they are the folders each test's sandbox
# points those variables at (docs/windows-build.md, "The e2e suite under wine"). The prefix
# starts as a copy of the build's usual prefix BASE made of hard links (wine saves its
# registry into a new file that it renames into place, so a saved change never reaches the
# other prefix; nothing else of a prefix is written in place), which spares the disk a
# second copy of wine's system files.
#   e2e_wine_run.sh WINE_RUN BASE PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
if [ "$#" -lt 4 ]; then
  echo "usage: e2e_wine_run.sh WINE_RUN BASE PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
wine_run=$1
base=$2
prefix=$3
shift 3
stamp=$prefix/.tavprefs-shell-folders
if [ ! -f "$stamp" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      if [ ! -f "$prefix/system.reg" ]; then
        # The usual prefix, made by wine-run when it is not there yet.
        "$wine_run" "$base" cmd /c exit 0 >/dev/null 2>&1
        rm -rf "$prefix.copy"
        cp -al "$base" "$prefix.copy"
        rm -f "$prefix.copy/.tavprefs-shell-folders"
        rm -rf "$prefix"
        mv "$prefix.copy" "$prefix"
      fi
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
