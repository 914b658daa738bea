/*
 * Stands between SQLite and its default VFS and decides, call by call, whether to fail a request
 * or pass it on. SQLite enters through static callbacks, which find their Impl through pAppData,
 * consult the rules and then forward to the wrapped VFS. A successful open stores the owner and a
 * method table in the file, so later calls on that file reach the same rules. One mutex guards the
 * rules, path lists and counts, and it is released before the wrapped VFS is called. Files must be
 * closed before the instance is destroyed, since they point back into it.
 */
#include "support/faulty_sqlite_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/env.h"
#include "support/faulty_sqlite_vfs_impl.h"

namespace testsupport {
namespace {

using Op = FaultySqliteVfs::Op;

// SQLite keeps the pointer, not a copy, so the name needs static storage.
const char kVfsName[] = "tav-faulty";

// Process-wide, because SQLite's default VFS is process-wide too.
std::atomic<bool> instanceAlive{false};

// Temporary files have no name; they match only the empty substring.
bool matches(const std::string& pathSubstring, const char* path) {
  if (pathSubstring.empty()) return true;
  return path != nullptr && std::strstr(path, pathSubstring.c_str()) != nullptr;
}

bool anyMatches(const std::vector<std::string>& pathSubstrings, const char* path) {
  return std::any_of(pathSubstrings.begin(), pathSubstrings.end(),
                     [path](const std::string& substring) { return matches(substring, path); });
}

constexpr int opIndex(Op op) { return static_cast<int>(op); }

}  // namespace

FaultySqliteVfs::Impl::Impl(sqlite3_vfs* wrappedVfs) : wrapped(wrappedVfs) {
  // Version 2: the system-call hooks of version 3 belong to the wrapped VFS alone.
  vfs.iVersion = 2;
  // SQLite allocates this many bytes per file, so it must cover both our header and the real file.
  // With 8-byte pointers the header is 24 bytes and the real file starts at offset 24.
  vfs.szOsFile = kHeaderSize + wrapped->szOsFile;
  vfs.mxPathname = wrapped->mxPathname;
  vfs.zName = kVfsName;
  // The way back from the C callbacks to this object; of() reads it, so the Impl must not move
  // while registered.
  vfs.pAppData = this;
  vfs.xOpen = vfsOpen;
  vfs.xDelete = vfsDelete;
  vfs.xAccess = vfsAccess;
  vfs.xFullPathname = vfsFullPathname;
  vfs.xDlOpen = vfsDlOpen;
  vfs.xDlError = vfsDlError;
  vfs.xDlSym = vfsDlSym;
  vfs.xDlClose = vfsDlClose;
  vfs.xRandomness = vfsRandomness;
  vfs.xSleep = vfsSleep;
  vfs.xCurrentTime = vfsCurrentTime;
  vfs.xGetLastError = vfsGetLastError;
  vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
}

// ---- rules and counts ----

int FaultySqliteVfs::Impl::checkLocked(Op op, const char* path) {
  // Counted before the rules are looked at, so callCount() includes calls that succeed.
  ++calls[opIndex(op)];
  for (Rule& rule : rules) {
    if (rule.op != op || !matches(rule.pathSubstring, path)) continue;
    // A rule counts just the calls that get as far as it: when an earlier rule fires, the loop
    // returns and later rules do not see that call.
    ++rule.matchingCalls;
    // With failNth(op, 2, ...) the first call has matchingCalls 1 and passes, the second fires,
    // and the third is skipped because fired is set. With failFromNth the third fires as well. A
    // skipped rule leaves the decision to the rules after it.
    if (rule.matchingCalls < rule.firstFailingCall || (rule.fired && !rule.persistent)) continue;
    rule.fired = true;
    ++injected[opIndex(op)];
    return rule.code;
  }
  return SQLITE_OK;
}

void FaultySqliteVfs::Impl::addRule(Op op, int n, bool persistent, int code,
                                    const std::string& pathSubstring) {
  Rule rule;
  rule.op = op;
  rule.pathSubstring = pathSubstring;
  rule.code = code;
  rule.firstFailingCall = n;
  rule.persistent = persistent;
  std::lock_guard<std::mutex> lock(mu);
  rules.push_back(rule);
}

int FaultySqliteVfs::Impl::check(Op op, const char* path) {
  std::lock_guard<std::mutex> lock(mu);
  return checkLocked(op, path);
}

int FaultySqliteVfs::Impl::checkLock(const char* path, int level) {
  std::lock_guard<std::mutex> lock(mu);
  // checkLocked() and not check(), since mu is already held and std::mutex cannot be locked twice
  // by one thread.
  int code = checkLocked(Op::kLock, path);
  // A rule's own code wins over the held lock, so one request raises the injected count at most
  // once. SHARED itself passes, which keeps readers working.
  if (code == SQLITE_OK && level > SQLITE_LOCK_SHARED && anyMatches(lockedPaths, path)) {
    ++injected[opIndex(Op::kLock)];
    code = SQLITE_BUSY;
  }
  return code;
}

// Changes the count as well as answering, so it must be asked once per open, and only for an open
// that would otherwise be read-write.
bool FaultySqliteVfs::Impl::opensReadOnly(const char* path) {
  std::lock_guard<std::mutex> lock(mu);
  if (!anyMatches(readOnlyPaths, path)) return false;
  ++injected[opIndex(Op::kOpen)];
  return true;
}

bool FaultySqliteVfs::Impl::lockHeldElsewhere(const char* path) {
  std::lock_guard<std::mutex> lock(mu);
  return anyMatches(lockedPaths, path);
}

bool FaultySqliteVfs::Impl::hasRule(Op op, const char* path) {
  std::lock_guard<std::mutex> lock(mu);
  return std::any_of(rules.begin(), rules.end(), [op, path](const Rule& rule) {
    return rule.op == op && matches(rule.pathSubstring, path);
  });
}

void FaultySqliteVfs::Impl::fileOpened() {
  std::lock_guard<std::mutex> lock(mu);
  ++openFiles;
}

void FaultySqliteVfs::Impl::fileClosed() {
  std::lock_guard<std::mutex> lock(mu);
  --openFiles;
}

// ---- sqlite3_vfs ----

int FaultySqliteVfs::Impl::vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file,
                                   int flags, int* outFlags) {
  Impl* self = of(vfs);
  File* faulty = of(file);
  // Until the real file is open SQLite must not call our xClose.
  faulty->base.pMethods = nullptr;

  // 1. A rule may refuse the open.
  int code = self->check(Op::kOpen, name);
  // pMethods is still null here, so SQLite will not try to close the file.
  if (code != SQLITE_OK) return code;

  // 2. Or turn it read-only, as the unix VFS does on its own for a file it may not write.
  if ((flags & SQLITE_OPEN_READWRITE) != 0 && self->opensReadOnly(name)) {
    // CREATE and EXCLUSIVE go as well, because SQLite allows them only together with READWRITE. As
    // a result, a missing file is not created and the open fails.
    flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
    flags |= SQLITE_OPEN_READONLY;
  }

  // 3. Open the real file behind our header. A failed open that still set pMethods wants
  // its close.
  sqlite3_file* real = faulty->real();
  // The wrapped VFS fills outFlags from the changed flags, which is how SQLite learns that the
  // file is read-only.
  code = self->wrapped->xOpen(self->wrapped, name, real, flags, outFlags);
  if (code != SQLITE_OK) {
    // Closed directly on the real file: ours was not counted as open, so fileClose() must not run
    // for it.
    if (real->pMethods != nullptr) real->pMethods->xClose(real);
    return code;
  }
  faulty->owner = self;
  faulty->name = name;
  // Set once owner and name are in place, because from here on SQLite may call the file methods,
  // which use both.
  faulty->base.pMethods = methodsFor(real->pMethods->iVersion);
  self->fileOpened();
  return SQLITE_OK;
}

int FaultySqliteVfs::Impl::vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  Impl* self = of(vfs);
  int code = self->check(Op::kDelete, name);
  return code != SQLITE_OK ? code : self->wrapped->xDelete(self->wrapped, name, syncDir);
}

int FaultySqliteVfs::Impl::vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  Impl* self = of(vfs);
  int code = self->check(Op::kAccess, name);
  if (code != SQLITE_OK) {
    *result = 0;
    return code;
  }
  return self->wrapped->xAccess(self->wrapped, name, flags, result);
}

int FaultySqliteVfs::Impl::vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size,
                                           char* out) {
  // The wrapped VFS is passed as its own first argument, here and in the other forwards, because
  // its callbacks look for their state there and would find ours instead.
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xFullPathname(wrapped, name, size, out);
}

void* FaultySqliteVfs::Impl::vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xDlOpen(wrapped, name);
}

void FaultySqliteVfs::Impl::vfsDlError(sqlite3_vfs* vfs, int size, char* message) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  wrapped->xDlError(wrapped, size, message);
}

void (*FaultySqliteVfs::Impl::vfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xDlSym(wrapped, library, symbol);
}

void FaultySqliteVfs::Impl::vfsDlClose(sqlite3_vfs* vfs, void* library) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  wrapped->xDlClose(wrapped, library);
}

int FaultySqliteVfs::Impl::vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xRandomness(wrapped, size, out);
}

// Through the platform layer, so that a test's fake clock absorbs the busy timeout.
int FaultySqliteVfs::Impl::vfsSleep(sqlite3_vfs*, int micros) {
  // Rounded up to whole milliseconds so that a short wait does not become none: 1 microsecond
  // sleeps 1 ms, 1500 sleep 2 ms, and 0 stays 0.
  platform::env().sleepMillis((micros + 999) / 1000);
  return micros;
}

int FaultySqliteVfs::Impl::vfsCurrentTime(sqlite3_vfs* vfs, double* julianDay) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xCurrentTime(wrapped, julianDay);
}

int FaultySqliteVfs::Impl::vfsGetLastError(sqlite3_vfs* vfs, int size, char* message) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  return wrapped->xGetLastError(wrapped, size, message);
}

int FaultySqliteVfs::Impl::vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* julianMillis) {
  sqlite3_vfs* wrapped = of(vfs)->wrapped;
  // The integer clock exists only from version 2 on, and may be null even then, so the version is
  // tested before the member is read.
  if (wrapped->iVersion >= 2 && wrapped->xCurrentTimeInt64 != nullptr) {
    return wrapped->xCurrentTimeInt64(wrapped, julianMillis);
  }
  // Fallback from days to milliseconds, 86400000 to the day: Julian day 2440587.5, the Unix epoch,
  // becomes 210866760000000.
  double julianDay = 0;
  int code = wrapped->xCurrentTime(wrapped, &julianDay);
  *julianMillis = static_cast<sqlite3_int64>(julianDay * 86400000.0);
  return code;
}

// ---- FaultySqliteVfs ----

FaultySqliteVfs::FaultySqliteVfs() : impl_(std::make_unique<Impl>(sqlite3_vfs_find(nullptr))) {
  if (instanceAlive.exchange(true)) ADD_FAILURE() << "a FaultySqliteVfs already lives";
  // The 1 makes it the default. The wrapped VFS was looked up in the initializer, before this
  // call, or the lookup would find this VFS itself.
  int code = sqlite3_vfs_register(&impl_->vfs, 1);
  if (code != SQLITE_OK) ADD_FAILURE() << "cannot register the faulty VFS: " << code;
}

FaultySqliteVfs::~FaultySqliteVfs() {
  {
    // The lock lives in its own block, so it is released before SQLite is called and before impl_
    // and its mutex are destroyed.
    std::lock_guard<std::mutex> lock(impl_->mu);
    if (impl_->openFiles != 0) {
      ADD_FAILURE() << impl_->openFiles << " files opened through the faulty VFS are still open";
    }
  }
  sqlite3_vfs_unregister(&impl_->vfs);
  // Registering a registered VFS only moves it to the head: the default again.
  sqlite3_vfs_register(impl_->wrapped, 1);
  // Cleared last, once the old default is back, so that a following instance wraps that one.
  instanceAlive = false;
}

void FaultySqliteVfs::failNth(Op op, int n, int sqliteCode, const std::string& pathSubstring) {
  impl_->addRule(op, n, false, sqliteCode, pathSubstring);
}

void FaultySqliteVfs::failFromNth(Op op, int n, int sqliteCode, const std::string& pathSubstring) {
  impl_->addRule(op, n, true, sqliteCode, pathSubstring);
}

// Consulted when a file is opened, so files that are already open keep their mode.
void FaultySqliteVfs::openReadOnly(const std::string& pathSubstring) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->readOnlyPaths.push_back(pathSubstring);
}

// Consulted at each lock request, so it also affects files that are already open, but it does not
// take away a lock already granted.
void FaultySqliteVfs::holdLockElsewhere(const std::string& pathSubstring) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->lockedPaths.push_back(pathSubstring);
}

void FaultySqliteVfs::clear() {
  // openFiles is left alone: files may still be open, and their closes will count it down.
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->rules.clear();
  impl_->readOnlyPaths.clear();
  impl_->lockedPaths.clear();
  std::fill(std::begin(impl_->calls), std::end(impl_->calls), 0);
  std::fill(std::begin(impl_->injected), std::end(impl_->injected), 0);
}

int FaultySqliteVfs::callCount(Op op) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // The array has one slot per operation, so kCount itself must not be passed.
  return impl_->calls[opIndex(op)];
}

int FaultySqliteVfs::injectedCount(Op op) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->injected[opIndex(op)];
}

}  // namespace testsupport
