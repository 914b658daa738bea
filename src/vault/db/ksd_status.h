#pragma once
// KsdStatus: the result of every operation of the vault database layer, and the one map
// from SQLite's result codes onto it.
#include <cstdint>

using KsdStatus = int32_t;

constexpr KsdStatus kKsdSuccess = 0;
constexpr KsdStatus kKsdErrNotInitialized = 1;  // the session has no connection
constexpr KsdStatus kKsdErrNoMemory = 3;
constexpr KsdStatus kKsdErrIO = 4;  // disk I/O error or disk full
constexpr KsdStatus kKsdErrConstraint = 6;
constexpr KsdStatus kKsdErrNotFound = 8;  // not found or empty
constexpr KsdStatus kKsdErrInvalidArgs = 10;
constexpr KsdStatus kKsdErrAuth = 11;  // permission, read-only, cannot open, authorisation
constexpr KsdStatus kKsdErrFailed = 12;
constexpr KsdStatus kKsdErrBusy = 14;
constexpr KsdStatus kKsdErrDbNotPresent = 17;  // absent and not to be created, or no folder
constexpr KsdStatus kKsdErrCorrupt = 18;       // damaged, or not a database
constexpr KsdStatus kKsdErrTransaction = 19;   // a named transaction cannot begin or end
constexpr KsdStatus kKsdErrCrypt = -16;        // no key decrypts, or encryption failed

// Maps a SQLite result code (extended codes are reduced to their primary code).
KsdStatus ksd_statusFromSqlite(int sqliteResult);
