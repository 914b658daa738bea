#pragma once
// FaultySqliteVfs: a SQLite VFS over the default one whose calls a test makes fail on
// purpose, so that the vault meets every failure a real database file can give (tests run
// as root and cannot get them from permissions).
//
//   testsupport::FaultySqliteVfs vfs;                      // now SQLite's default VFS
//   using Op = testsupport::FaultySqliteVfs::Op;
//   vfs.failOnce(Op::kRead, SQLITE_IOERR_READ, "ksm.db");  // next read of ksm.db, then normal
//   vfs.failAlways(Op::kWrite, SQLITE_FULL);                // every write of every file
//   vfs.failNth(Op::kOpen, 2, SQLITE_CANTOPEN);             // the second open only
//   vfs.failFromNth(Op::kSync, 3, SQLITE_IOERR_FSYNC);      // the third sync and later ones
//   vfs.openReadOnly("ksm.db");         // opens succeed read-only; writes give SQLITE_READONLY
//   vfs.holdLockElsewhere("ksm.db");    // as if another process held the write lock
//   vfs.callCount(Op::kSync);           // calls seen, failed or not
//
// While an instance lives it is SQLite's default VFS, so code that opens with the default
// VFS goes through it; the destructor unregisters it and makes the previous default the
// default again. A connection keeps the VFS it was opened with: connections opened before
// the instance existed are not affected, and every connection opened through it must be
// closed before it is destroyed. One instance at a time.
//
// A rule applies to the calls of its operation on files whose name contains
// |pathSubstring| (every call when it is empty; temporary files have no name and match only
// the empty substring). "ksm.db-journal" thus targets the rollback journal alone, while
// "ksm.db" also matches the journal. Rules are checked in the order they were added; the
// first that fires decides. A failed call returns its code without reaching the file, and
// a failed read zero-fills the buffer, as SQLite expects of SQLITE_IOERR_SHORT_READ (which
// SQLite treats as a read past the end of the file, not as an error). sqlite3_open_v2
// already reads the database header, so a kRead rule armed before the open fails the open.
// The shared memory of WAL mode and memory mapping are forwarded, except that a file with a
// kRead rule is not mapped, so that its reads meet the rule.
//
// SQLite's waits for a busy lock (the busy timeout) sleep through platform::env(), so a
// test that installs an Env with a fake sleepMillis pays no real time for them.
//
// Every method is thread-safe.
#include <memory>
#include <string>

namespace testsupport {

// The system's own SQLite VFS, which is never a FaultySqliteVfs: a test's own view of a file
// past any injected fault.
#ifdef _WIN32
inline constexpr char kSystemSqliteVfs[] = "win32";
#else
inline constexpr char kSystemSqliteVfs[] = "unix";
#endif

class FaultySqliteVfs {
 public:
  enum class Op {
    kOpen,
    kRead,
    kWrite,
    kSync,
    kTruncate,
    kFileSize,
    kLock,
    kCheckReservedLock,
    kDelete,
    kAccess,  // a fault makes the check itself fail with the code
    kCount    // number of operations, not an operation
  };

  FaultySqliteVfs();
  ~FaultySqliteVfs();
  FaultySqliteVfs(const FaultySqliteVfs&) = delete;
  FaultySqliteVfs& operator=(const FaultySqliteVfs&) = delete;

  // Fails the |n|-th matching call from now on (1 = the next one), once, with |sqliteCode|
  // (e.g. SQLITE_IOERR_READ, SQLITE_FULL, SQLITE_BUSY, SQLITE_CANTOPEN, SQLITE_IOERR_FSYNC).
  // REQUIRES: n >= 1.
  void failNth(Op op, int n, int sqliteCode, const std::string& pathSubstring = "");
  // Fails the |n|-th matching call and every later one.
  void failFromNth(Op op, int n, int sqliteCode, const std::string& pathSubstring = "");
  void failOnce(Op op, int sqliteCode, const std::string& pathSubstring = "") {
    failNth(op, 1, sqliteCode, pathSubstring);
  }
  void failAlways(Op op, int sqliteCode, const std::string& pathSubstring = "") {
    failFromNth(op, 1, sqliteCode, pathSubstring);
  }

  // Read-write opens of matching files succeed, but read-only: the file is opened read-only
  // underneath and SQLITE_OPEN_READONLY is reported, as for a file the user may not write,
  // so that writes fail with SQLITE_READONLY. Counts as an injected kOpen.
  void openReadOnly(const std::string& pathSubstring = "");
  // Lock requests above SHARED on matching files answer SQLITE_BUSY, and the reserved-lock
  // check reports the lock held: another process holds the write lock. Readers still read.
  // Counts as an injected kLock.
  void holdLockElsewhere(const std::string& pathSubstring = "");

  // Removes every rule and resets the counts.
  void clear();
  // Calls of |op| since construction or the last clear(), failed or not.
  int callCount(Op op) const;
  // Calls of |op| that were made to fail (or to open read-only, or busy).
  int injectedCount(Op op) const;

 private:
  struct Impl;  // the registered VFS, its callbacks, the rules and counts

  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
