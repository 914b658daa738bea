#pragma once
// The inside of FaultySqliteVfs, shared by the VFS (faulty_sqlite_vfs.cc) and the files it
// opens (faulty_sqlite_file.cc): the sqlite3_vfs registered with SQLite, its callbacks, and
// the rules and counts they consult.
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/faulty_sqlite_vfs.h"

namespace testsupport {

struct FaultySqliteVfs::Impl {
  struct Rule {
    Op op = Op::kOpen;
    std::string pathSubstring;
    int code = SQLITE_OK;
    int firstFailingCall = 1;  // among the matching calls, counted from 1
    bool persistent = false;
    int matchingCalls = 0;
    bool fired = false;
  };

  // What SQLite allocates per file (szOsFile bytes): this header, then the wrapped VFS's own
  // file at kHeaderSize.
  struct File {
    sqlite3_file base;  // first, so that SQLite's pointer is ours; pMethods = our methods
    Impl* owner;
    const char* name;  // SQLite keeps it valid and unchanged until xClose; null if temporary
    sqlite3_file* real() {
      return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kHeaderSize);
    }
  };
  // SQLite hands out 8-byte aligned memory; the wrapped file keeps that alignment.
  static constexpr int kHeaderSize = (sizeof(File) + 7) & ~7;

  explicit Impl(sqlite3_vfs* wrappedVfs);

  // Counts one call of |op| on |path| and consults the rules. Returns the code to fail
  // with, or SQLITE_OK.
  int check(Op op, const char* path);
  // check() for a lock request of |level|, with the lock held elsewhere.
  int checkLock(const char* path, int level);
  bool opensReadOnly(const char* path);
  bool lockHeldElsewhere(const char* path);
  bool hasRule(Op op, const char* path);
  void fileOpened();
  void fileClosed();
  int checkLocked(Op op, const char* path);  // REQUIRES: mu held
  void addRule(Op op, int n, bool persistent, int code, const std::string& pathSubstring);

  static Impl* of(sqlite3_vfs* vfs) { return static_cast<Impl*>(vfs->pAppData); }
  static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
  static const sqlite3_io_methods* methodsFor(int version);

  // ---- sqlite3_vfs ----
  static int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                     int* outFlags);
  static int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir);
  static int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result);
  static int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);
  static void* vfsDlOpen(sqlite3_vfs* vfs, const char* name);
  static void vfsDlError(sqlite3_vfs* vfs, int size, char* message);
  static void (*vfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void);
  static void vfsDlClose(sqlite3_vfs* vfs, void* library);
  static int vfsRandomness(sqlite3_vfs* vfs, int size, char* out);
  static int vfsSleep(sqlite3_vfs* vfs, int micros);
  static int vfsCurrentTime(sqlite3_vfs* vfs, double* julianDay);
  static int vfsGetLastError(sqlite3_vfs* vfs, int size, char* message);
  static int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* julianMillis);

  // ---- sqlite3_io_methods ----
  static int fileClose(sqlite3_file* file);
  static int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
  static int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
  static int fileTruncate(sqlite3_file* file, sqlite3_int64 size);
  static int fileSync(sqlite3_file* file, int flags);
  static int fileSize(sqlite3_file* file, sqlite3_int64* size);
  static int fileLock(sqlite3_file* file, int level);
  static int fileUnlock(sqlite3_file* file, int level);
  static int fileCheckReservedLock(sqlite3_file* file, int* held);
  static int fileControl(sqlite3_file* file, int op, void* argument);
  static int fileSectorSize(sqlite3_file* file);
  static int fileDeviceCharacteristics(sqlite3_file* file);
  static int fileShmMap(sqlite3_file* file, int region, int size, int extend,
                        void volatile** memory);
  static int fileShmLock(sqlite3_file* file, int offset, int n, int flags);
  static void fileShmBarrier(sqlite3_file* file);
  static int fileShmUnmap(sqlite3_file* file, int deleteFlag);
  static int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** memory);
  static int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* memory);

  sqlite3_vfs vfs{};
  sqlite3_vfs* wrapped;  // the default VFS before this one: forwarded to, then restored

  mutable std::mutex mu;
  std::vector<Rule> rules;                          // GUARDED_BY(mu)
  std::vector<std::string> readOnlyPaths;           // GUARDED_BY(mu)
  std::vector<std::string> lockedPaths;             // GUARDED_BY(mu)
  int calls[static_cast<int>(Op::kCount)] = {};     // GUARDED_BY(mu)
  int injected[static_cast<int>(Op::kCount)] = {};  // GUARDED_BY(mu)
  int openFiles = 0;                                // GUARDED_BY(mu)
};

}  // namespace testsupport
