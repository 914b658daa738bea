#!/usr/bin/env bash
# The signing tool links the configuration check and what it uses, never the vault or SQLite:
#   - its symbols (nm) hold the check's engine and nothing of SQLite (sqlite3_*) or of the
#     vault (ksm_*, ksd_*, Ksm*, Ksd*);
#   - its link line, where the build has one in a file (the Makefile generators' link.txt),
#     names neither library: the tool is built without building the vault at all.
#   signing_tool_links.sh NM PROGRAM [LINK_LINE_FILE]
set -euo pipefail
if [ "$#" -lt 2 ] || [ "$#" -gt 3 ]; then
  echo "usage: signing_tool_links.sh NM PROGRAM [LINK_LINE_FILE]" >&2
  exit 2
fi
nm_program=$1
program=$2
link_line=${3:-}

symbols=$("$nm_program" -C "$program")
if ! grep -q 'runSignatureCheck' <<<"$symbols"; then
  echo "$program: no runSignatureCheck among its symbols (stripped?)" >&2
  exit 1
fi
if found=$(grep -E 'sqlite3_|ksm_|ksd_|Ksm[A-Z]|Ksd[A-Z]' <<<"$symbols"); then
  echo "$program holds symbols of SQLite or of the vault:" >&2
  head -5 <<<"$found" >&2
  exit 1
fi
if [ -n "$link_line" ] && [ -f "$link_line" ]; then
  if grep -qE 'sqlite3|libtav_vault|libtav_prefs' "$link_line"; then
    echo "$program is linked with SQLite, the vault or the preferences:" >&2
    cat "$link_line" >&2
    exit 1
  fi
fi
echo "$program: no SQLite, no vault"
