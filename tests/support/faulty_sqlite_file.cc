// The files FaultySqliteVfs opens: each call consults the rules, then reaches the wrapped
// VFS's own file, which lies behind our header.
#include "support/faulty_sqlite_vfs_impl.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

// The real file is closed first. Clearing pMethods then marks the file as not open for SQLite, and
// the owner's count of open files drops. The count drops even when xClose returns an error,
// because SQLite does not close the same file again.
int FaultySqliteVfs::Impl::fileClose(sqlite3_file* file) {
  File* faulty = of(file);
  sqlite3_file* real = faulty->real();
  int code = real->pMethods->xClose(real);
  faulty->base.pMethods = nullptr;
  faulty->owner->fileClosed();
  return code;
}

// A failed read zero-fills, which SQLITE_IOERR_SHORT_READ requires and harms no other code.
int FaultySqliteVfs::Impl::fileRead(sqlite3_file* file, void* buffer, int amount,
                                    sqlite3_int64 offset) {
  File* faulty = of(file);
  // Asked before the real file is touched, so a refused read is still counted but costs no I/O.
  int code = faulty->owner->check(Op::kRead, faulty->name);
  if (code != SQLITE_OK) {
    std::memset(buffer, 0, static_cast<size_t>(amount));
    return code;
  }
  sqlite3_file* real = faulty->real();
  // The wrapped result passes through unchanged, including a genuine SQLITE_IOERR_SHORT_READ at
  // the end of the file.
  return real->pMethods->xRead(real, buffer, amount, offset);
}

// A refused write stops before xWrite, so the real file keeps its old bytes and no part of the
// buffer lands in it.
int FaultySqliteVfs::Impl::fileWrite(sqlite3_file* file, const void* buffer, int amount,
                                     sqlite3_int64 offset) {
  File* faulty = of(file);
  int code = faulty->owner->check(Op::kWrite, faulty->name);
  sqlite3_file* real = faulty->real();
  return code != SQLITE_OK ? code : real->pMethods->xWrite(real, buffer, amount, offset);
}

int FaultySqliteVfs::Impl::fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  File* faulty = of(file);
  int code = faulty->owner->check(Op::kTruncate, faulty->name);
  sqlite3_file* real = faulty->real();
  return code != SQLITE_OK ? code : real->pMethods->xTruncate(real, size);
}

// A refused sync skips the flush alone: what earlier writes put in the real file stays there and
// can still be read back.
int FaultySqliteVfs::Impl::fileSync(sqlite3_file* file, int flags) {
  File* faulty = of(file);
  int code = faulty->owner->check(Op::kSync, faulty->name);
  sqlite3_file* real = faulty->real();
  return code != SQLITE_OK ? code : real->pMethods->xSync(real, flags);
}

int FaultySqliteVfs::Impl::fileSize(sqlite3_file* file, sqlite3_int64* size) {
  File* faulty = of(file);
  int code = faulty->owner->check(Op::kFileSize, faulty->name);
  if (code != SQLITE_OK) {
    *size = 0;
    // The output is set before returning, so a caller that looks at it despite the error finds
    // zero and not an uninitialised value.
    return code;
  }
  sqlite3_file* real = faulty->real();
  return real->pMethods->xFileSize(real, size);
}

int FaultySqliteVfs::Impl::fileLock(sqlite3_file* file, int level) {
  File* faulty = of(file);
  // checkLock() and not check(), because the requested level also decides whether a lock held
  // elsewhere stands in the way. A refusal skips xLock, so the real file stays at the level it
  // already had.
  int code = faulty->owner->checkLock(faulty->name, level);
  sqlite3_file* real = faulty->real();
  return code != SQLITE_OK ? code : real->pMethods->xLock(real, level);
}

// Unlocking has no Op and consults no rule, so a connection can still give back its locks after an
// injected failure.
int FaultySqliteVfs::Impl::fileUnlock(sqlite3_file* file, int level) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xUnlock(real, level);
}

int FaultySqliteVfs::Impl::fileCheckReservedLock(sqlite3_file* file, int* held) {
  File* faulty = of(file);
  int code = faulty->owner->check(Op::kCheckReservedLock, faulty->name);
  if (code != SQLITE_OK) {
    *held = 0;
    return code;
  }
  sqlite3_file* real = faulty->real();
  code = real->pMethods->xCheckReservedLock(real, held);
  // The real answer comes first and can only be raised to 1, so a lock that another connection
  // really holds is still reported. This has to agree with checkLock(), which refuses levels above
  // SHARED for the same paths.
  if (code == SQLITE_OK && faulty->owner->lockHeldElsewhere(faulty->name)) *held = 1;
  return code;
}

int FaultySqliteVfs::Impl::fileControl(sqlite3_file* file, int op, void* argument) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xFileControl(real, op, argument);
}

int FaultySqliteVfs::Impl::fileSectorSize(sqlite3_file* file) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xSectorSize(real);
}

int FaultySqliteVfs::Impl::fileDeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xDeviceCharacteristics(real);
}

// The four shared-memory methods forward without a check. They are reachable only through the
// tables for version 2 and up, which vfsOpen picks when the real file has these methods too.
int FaultySqliteVfs::Impl::fileShmMap(sqlite3_file* file, int region, int size, int extend,
                                      void volatile** memory) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xShmMap(real, region, size, extend, memory);
}

int FaultySqliteVfs::Impl::fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xShmLock(real, offset, n, flags);
}

void FaultySqliteVfs::Impl::fileShmBarrier(sqlite3_file* file) {
  sqlite3_file* real = of(file)->real();
  real->pMethods->xShmBarrier(real);
}

int FaultySqliteVfs::Impl::fileShmUnmap(sqlite3_file* file, int deleteFlag) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xShmUnmap(real, deleteFlag);
}

// A mapped page would bypass xRead and its rules, so a file with read rules is not mapped;
// SQLite then reads it.
int FaultySqliteVfs::Impl::fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount,
                                     void** memory) {
  File* faulty = of(file);
  // hasRule() counts no call and ignores whether a rule has already fired, so after a one-time
  // read failure the file stays unmapped until clear().
  if (faulty->owner->hasRule(Op::kRead, faulty->name)) {
    *memory = nullptr;
    // SQLITE_OK with a null page is how a VFS tells SQLite to fall back to xRead; an error code
    // here would fail the query instead.
    return SQLITE_OK;
  }
  sqlite3_file* real = faulty->real();
  return real->pMethods->xFetch(real, offset, amount, memory);
}

// Forwarded whatever the rules say, because a page mapped before a read rule was added must still
// be released.
int FaultySqliteVfs::Impl::fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* memory) {
  sqlite3_file* real = of(file)->real();
  return real->pMethods->xUnfetch(real, offset, memory);
}

// One table per version, so that a file never claims methods its real file lacks.
const sqlite3_io_methods* FaultySqliteVfs::Impl::methodsFor(int version) {
  static const auto make = [](int iVersion) {
    sqlite3_io_methods methods{};
    // Members beyond the given version stay null; iVersion tells SQLite not to call them.
    methods.iVersion = iVersion;
    methods.xClose = fileClose;
    methods.xRead = fileRead;
    methods.xWrite = fileWrite;
    methods.xTruncate = fileTruncate;
    methods.xSync = fileSync;
    methods.xFileSize = fileSize;
    methods.xLock = fileLock;
    methods.xUnlock = fileUnlock;
    methods.xCheckReservedLock = fileCheckReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = fileSectorSize;
    methods.xDeviceCharacteristics = fileDeviceCharacteristics;
    if (iVersion >= 2) {
      methods.xShmMap = fileShmMap;
      methods.xShmLock = fileShmLock;
      methods.xShmBarrier = fileShmBarrier;
      methods.xShmUnmap = fileShmUnmap;
    }
    if (iVersion >= 3) {
      methods.xFetch = fileFetch;
      methods.xUnfetch = fileUnfetch;
    }
    return methods;
  };
  // Built once, on first use, and kept for the rest of the process, so the pointers stored in
  // pMethods stay valid for as long as a file is open.
  static const sqlite3_io_methods kMethods[] = {make(1), make(2), make(3)};
  // Version 2 gives index 1. A newer version 4 is clamped to 3 and gives index 2, and 0 is clamped
  // to 1 and gives index 0.
  return &kMethods[std::clamp(version, 1, 3) - 1];
}

}  // namespace testsupport
