#pragma once
// platform::Env: every operating-system service the extension uses, behind one
// interface. The backend the build chooses (posix/env_posix.cc here) is the only code that
// calls the operating system; tests swap the process-wide Env for a wrapper that fails
// chosen calls (fault_injection_env.h). Paths are UTF-8 Strings in the platform's form
// (platform/path.h). Each call says what it means on every system, then what that is on
// Linux; docs/platform.md has the table.
//
// On Linux, machine-wide locations and machine facts are relocated under BRUME_SYSROOT
// (unset = "/"); user locations follow HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR.
//
// Every method may be called from any thread unless its comment says otherwise.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What went wrong, in the terms the upper layers decide on. |code| is the system's own
// error number (errno here), the "last-error value" that messages print.
enum class ErrorKind {
  kNone = 0,
  kNotFound,
  kAccessDenied,
  kAlreadyExists,
  kNotEmpty,
  kNotADirectory,
  kIsADirectory,
  kTimedOut,
  kNoSpace,
  kInvalidArgument,
  kIoError,
  kUnsupported,
};

class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  static Status error(ErrorKind kind, int code) { return Status(kind, code); }
  bool isOk() const { return kind_ == ErrorKind::kNone; }
  explicit operator bool() const { return isOk(); }
  ErrorKind kind() const { return kind_; }
  int code() const { return code_; }

 private:
  Status(ErrorKind kind, int code) : kind_(kind), code_(code) {}
  ErrorKind kind_ = ErrorKind::kNone;
  int code_ = 0;
};

// Error numbers that upper layers compare with (values of the POSIX backend).
int errorCodeAccessDenied();
int errorCodeNotFound();
// A file refused for holding more than the bytes its reader allows.
int errorCodeFileTooLarge();

// What the conversions report when memory runs out, or a result is longer than a string
// can hold (a value too large for its type).
int errorCodeOutOfMemory();
int errorCodeValueTooLarge();
// The backend's usual error number for |kind| (0 for kNone); what a made-up failure carries.
int errorCodeFor(ErrorKind kind);

// Reading files. Every file is opened without blocking and must be a regular file: a
// FIFO, a device or a socket (also through a link) is refused with kInvalidArgument, a
// folder with kIsADirectory, so that nothing another user puts in a file's place can hold
// a reader for ever or feed it without end. Each read has a limit.
//
// The most bytes readFile reads of a whole file; a larger file is refused
// (errorCodeFileTooLarge). Generous for preference documents and settings files.
constexpr uint64_t kWholeFileMaxBytes = 64ull * 1024 * 1024;
// The usual query buffer of a registry text read, in bytes: UTF-16 units and the final
// zero.
constexpr uint64_t kRegistryQueryBufferBytes = 20480;

// kUnreadable: something may be there, but it cannot be looked at (no right to search a
// folder above, a file too large or too new for this build, an I/O error): never taken for
// missing, so that nothing is made or written over in its place.
enum class PathType { kMissing, kFile, kDirectory, kSymlink, kOther, kUnreadable };

struct PathInfo {
  PathType type = PathType::kMissing;  // of the path itself (links are not followed)
  uint64_t size = 0;
  int64_t modifiedMicros = 0;  // since the epoch
  // Who owns it, in the backend's terms: ask ownedByCurrentUser rather than compare.
  uint32_t ownerId = 0;
  // The permission bits (the POSIX ones; a backend without them reports 0666 or 0444 by the
  // read-only attribute). Upper layers ask openToOthers and hasOwnerOnlyRights instead.
  uint32_t mode = 0;
  bool readOnly = false;  // the Windows read-only attribute: no write bit set
  // Which file this is (device and inode; the Windows file ID): two paths with equal
  // non-zero ids name one file.
  uint64_t device = 0;
  uint64_t inode = 0;
  // How many names (hard links) the file has, where the look tells it: every look of the
  // POSIX backend, and the Win32 looks through a handle. 0 from WritableFile::info once
  // the file opened has been deleted.
  uint32_t links = 0;
};

// Who may use a file or folder that a call creates (the creation mask still narrows it).
enum class Access {
  kUsual,      // what the user's new items get (Linux: 0644 for a file, 0755 for a folder)
  kOwnerOnly,  // the current user alone (Linux: 0600 for a file, 0700 for a folder)
};

// What a look at an item (Env::pathInfo, DirectoryHandle::info) tells about who may use
// it, in the backend's terms.
// True when someone besides its owner has a right on it (Linux: a group or other bit).
bool openToOthers(const PathInfo& info);
// True when it has just the rights Env::makeOwnerOnly gives (Linux: 0600, or 0700 for a
// folder).
bool hasOwnerOnlyRights(const PathInfo& info);

// A file open for writing. Closed by the destructor on every path.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Status append(const std::string& data) = 0;
  virtual Status sync() = 0;  // flushes to the device
  virtual Status close() = 0;
  virtual uint64_t size() const = 0;
  // The permission bits the file had when it was opened (after the creation mask).
  virtual uint32_t permissions() const = 0;
  // The opened file as it is now, asked through the file itself and never by a name
  // (Linux: fstat): type, owner, size, device and inode, and its number of names, 0 once
  // it has been deleted (or, on Windows, is to be deleted when its last handle closes).
  // kMissing when it cannot be asked, or once closed.
  virtual PathInfo info() const = 0;
};

// A file open for reading at chosen offsets. Closed by the destructor on every path.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Reads up to |length| bytes at |offset| into *data; fewer near the end of the file,
  // none past it.
  virtual Status read(uint64_t offset, size_t length, std::string* data) = 0;
};

enum class OpenMode {
  kTruncate,       // create or empty
  kAppend,         // create when missing, write at the end
  kCreateNew,      // fail with kAlreadyExists when present
  kAppendExisting  // fail with kNotFound when missing
};

// A held inter-process lock; released by the destructor (and by the kernel when the
// owner dies).
class FileLock {
 public:
  virtual ~FileLock() = default;
  // A lock from DirectoryHandle::lockFile keeps its file open, so that it can be given back
  // and taken again without opening the file each time. Others answer kUnsupported.
  virtual void unlock() {}
  // Polled until |timeoutMs| (kTimedOut as for lockFile). Taken only by the process that
  // opened the file: a child process that inherited it gets kUnsupported and opens one of
  // its own, since parent and child would share one lock through it.
  virtual Status relock(int /*timeoutMs*/) { return Status::error(ErrorKind::kUnsupported, 0); }
  // The locked file as opened (device, inode, owner); kMissing when not known.
  virtual PathInfo info() const { return PathInfo(); }
};

// ==== folders held open ====
// Defined in platform/directory_handle.h.
class DirectoryHandle;
// ==== end of folders held open ====

// One PCI device of network class (0x02xxxx), as the device-setup service lists it
// (SetupAPI: present devices of every class under the enumerator "PCI", class "Net").
struct PciNetDevice {
  std::string slot;  // Linux: the sysfs slot name, e.g. "0000:00:03.0"; Windows: ""
  int32_t busNumber = 0;
  int32_t address = 0;      // device << 16 | function
  std::string hardwareId;   // the first one: "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssuuuu&REV_rr"
  std::string instanceId;   // the device instance ID ("PCI\VEN_...\<instance>"), which
                            // NetworkAdapter::pnpDeviceId names
  std::string description;  // a readable name when the backend has one, else ""
  bool disabled = false;    // the device node's problem is 22 (disabled)
};

// One row of the interface table (IP helper: type 6 = Ethernet; Linux type 1).
struct NetInterface {
  std::string name;          // "eth0"; Windows: the interface's alias
  std::string description;   // what matches PciNetDevice::description
  std::string pciSlot;       // Linux: the PCI slot it belongs to, "" when none; Windows: ""
  std::vector<uint8_t> mac;  // physical address bytes
  bool up = false;           // administratively up
  bool hardware = false;     // a hardware interface (Linux: has a device link)
};

// One row of the management service's adapter list (WMI Win32_NetworkAdapter), where the
// MAC address is found by device instance ID when descriptions do not tell adapters apart.
struct NetworkAdapter {
  std::string description;
  std::string pnpDeviceId;  // "PNPDeviceID"; "" when the row has none
  std::string macAddress;   // "MACAddress" as written ("AA:BB:CC:DD:EE:FF"); "" when none
  uint32_t errorCode = 0;   // "ConfigManagerErrorCode"; 22 = disabled; 0 when not told
};

// One disk drive (WMI Win32_DiskDrive).
struct BlockDevice {
  std::string name;                   // "sda"; Windows: "\\.\PHYSICALDRIVE0"
  std::optional<std::string> serial;  // exactly as read, blanks kept; none for a null one
  bool usb = false;                   // interface type "USB"
};

// What the operating system tells about itself (IsWow64Process2, GetVersionExW).
struct OsFacts {
  int bitness = 64;      // of the operating system (Linux: of the kernel): 32 or 64
  int architecture = 0;  // of the machine: 0 x86, 1 x64, 2 ARM64, 0 for any other
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t servicePack = 0;
  std::optional<uint32_t> buildNumber;  // when the system tells one
};

// The system's known folders that the folder table and the vault use (the CSIDL and
// FOLDERID kinds named beside each).
enum class KnownFolder {
  kProfile,                // CSIDL_PROFILE
  kDocuments,              // CSIDL_PERSONAL
  kRoamingAppData,         // CSIDL_APPDATA, FOLDERID_RoamingAppData
  kLocalAppData,           // CSIDL_LOCAL_APPDATA, FOLDERID_LocalAppData
  kCommonAppData,          // CSIDL_COMMON_APPDATA
  kCommonDocuments,        // CSIDL_COMMON_DOCUMENTS
  kCommonPrograms,         // CSIDL_COMMON_PROGRAMS
  kProgramFiles,           // CSIDL_PROGRAM_FILES
  kProgramFilesX86,        // CSIDL_PROGRAM_FILESX86
  kProgramFilesCommon,     // CSIDL_PROGRAM_FILES_COMMON
  kProgramFilesCommonX86,  // CSIDL_PROGRAM_FILES_COMMONX86
  kWindows,                // CSIDL_WINDOWS
  kSystem,                 // CSIDL_SYSTEM
  kSystemX86,              // CSIDL_SYSTEMX86
  kFonts,                  // CSIDL_FONTS
  kDownloads,              // FOLDERID_Downloads
  kTemp,                   // GetTempPathW: the only one given with its final separator
};
// "LocalAppData" for KnownFolder::kLocalAppData, and so on: what fault rules match.
const char* knownFolderName(KnownFolder kind);

// The file version of a module's version resource: "major.minor.build.revision".
struct FileVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  uint16_t revision = 0;
};

// The language the user reads the interface in (GetUserDefaultUILanguage, with the
// region of GetUserDefaultLangID when both share the language).
struct UiLanguage {
  std::string language;  // ISO 639, lower case ("de"); "" when unknown
  std::string region;    // ISO 3166, upper case ("CH"); "" when none
};

struct LocalTime {
  int year = 0, month = 0, day = 0;  // month 1-12
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The view of the registry a key is opened in (KEY_WOW64_64KEY, KEY_WOW64_32KEY): what a
// 32-bit process on a 64-bit system sees.
enum class RegistryView {
  kDefault,         // the process's own view
  k64Bit,           // the 64-bit view
  k64BitElse32Bit,  // the 64-bit view's key, or the 32-bit view's when that cannot be opened
};

// How a registry value is read. Windows refuses a value stored with another type
// (kInvalidArgument); the Linux stand-in keeps no types and reads any value's text as asked.
enum class RegistryValueType {
  kString,  // REG_SZ: its text
  kDword,   // REG_DWORD: a 32-bit number
};

struct RegistryValue {
  RegistryValueType type = RegistryValueType::kString;
  std::string text;     // kString: the whole value as UTF-8 (zero units kept)
  uint32_t number = 0;  // kDword
};

// The results of CoInitialize that callers tell apart: S_OK, S_FALSE,
// RPC_E_CHANGED_MODE, and any other failure.
enum class ComInitResult { kOk, kAlreadyInitialised, kChangedMode, kFailed };

class Env {
 public:
  virtual ~Env() = default;

  // ---- files and folders ----
  virtual PathInfo pathInfo(const std::string& path) = 0;
  bool exists(const std::string& path) { return pathInfo(path).type != PathType::kMissing; }
  // Reads the whole file (or its first |maxBytes| when given), sized from the open file
  // itself: no separate stat is needed first, and a missing file answers kNotFound. Only a
  // regular file is read (see "Reading files" above); without |maxBytes|, a file of more
  // than kWholeFileMaxBytes is refused and *data is left alone.
  virtual Status readFile(const std::string& path, std::string* data,
                          std::optional<uint64_t> maxBytes = std::nullopt) = 0;
  // On success *file owns the file open for reading; on failure it is left null. Only a
  // regular file is opened (see "Reading files" above); the reads choose their lengths.
  virtual Status openRandomAccess(const std::string& path,
                                  std::unique_ptr<RandomAccessFile>* file) = 0;
  // On success *file owns an open file; on failure it is left null. A file this call
  // creates gets the rights of |access| from its making, and is never made through a link:
  // a link at |path| to nowhere fails the call (kAlreadyExists) rather than making its
  // target (Linux: O_CREAT|O_EXCL|O_NOFOLLOW; an existing file is opened as open(2) does).
  virtual Status openWritable(const std::string& path, OpenMode mode,
                              std::unique_ptr<WritableFile>* file,
                              Access access = Access::kUsual) = 0;
  // Replaces |to| when it is a file (MoveFileEx with replace).
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  virtual Status removeFile(const std::string& path) = 0;       // a file or a symbolic link
  virtual Status removeDirectory(const std::string& path) = 0;  // an empty folder
  virtual Status createDirectory(const std::string& path, Access access = Access::kUsual) = 0;
  // Names of the entries, without "." and "..", in no particular order.
  virtual Status listDirectory(const std::string& path, std::vector<std::string>* names) = 0;
  // Copies the bytes and permission bits of the regular file |from| into a new file beside
  // |to|, made with at most the rights of |from| and never through a link, then renamed
  // over |to| (a file or a link there is replaced, never written through; a folder there
  // is kIsADirectory): the bytes are never in a file that more users may open than |from|.
  // Anything else at |from| is refused before anything is made; a copy onto |from| itself
  // (also through a link) is refused with kInvalidArgument. A copy that fails leaves |to|
  // as it was and nothing beside it.
  virtual Status copyFile(const std::string& from, const std::string& to) = 0;
  virtual Status truncateFile(const std::string& path) = 0;
  // Flushes the regular file |path| to the device; anything else is refused.
  virtual Status syncFile(const std::string& path) = 0;
  // Flushes the folder's entries to the device, so that a file created or renamed in it
  // is still there after a crash (FlushFileBuffers on the folder's handle).
  virtual Status syncDirectory(const std::string& path) = 0;
  // Read-only clears every write bit; not read-only gives the owner reading and writing back
  // (a file at mode 0000 becomes 0600).
  virtual Status setReadOnly(const std::string& path, bool readOnly) = 0;
  // Sets the permission bits of |path| (chmod). For tests and tools that build a situation;
  // the upper layers say what they mean with the calls of "who may use an item".
  virtual Status setPermissions(const std::string& path, uint32_t mode) = 0;
  virtual Status createSymlink(const std::string& target, const std::string& link) = 0;
  virtual Status realPath(const std::string& path, std::string* resolved) = 0;
  virtual Status readLink(const std::string& path, std::string* target) = 0;

  // ---- who may use an item ----
  // Whether |info| (a look at an item: pathInfo, or what a DirectoryHandle reports) is of
  // an item that the user this process runs as owns (Linux: the effective user, read once
  // per process).
  virtual bool ownedByCurrentUser(const PathInfo& info) = 0;
  // Makes the item at |path| its owner's alone, with the owner's full use of it (Linux:
  // chmod to 0600 for a file, 0700 for a folder).
  virtual Status makeOwnerOnly(const std::string& path) = 0;
  // Takes every right of other users away from the item at |path|, which a look found as
  // |info|; the owner's rights stay as they are (Linux: chmod to |info|'s bits without the
  // group and other bits).
  virtual Status removeOthersAccess(const std::string& path, const PathInfo& info) = 0;
  // Grants the administrators full control of the item at |path|: the rights that moving it
  // needs. Linux: the owner gets read, write and search on a folder, read and write on a
  // file (other bits kept), and write and search on the folder that holds it; a symbolic
  // link has no rights of its own, so only that folder changes. kNotFound when nothing is
  // at |path|; a bit already there takes no call.
  virtual Status grantFullControl(const std::string& path) = 0;
  // Whether the user this process runs as may both read and write the file at |path| as
  // its own rights stand (links followed), asked of the file itself, never judged by its
  // owner (Linux: faccessat with R_OK | W_OK and AT_EACCESS; a read-only file system
  // answers no; Windows: AccessCheck of the file's security for the process token, and
  // the read-only attribute). On success *allowed holds the answer. An error when the
  // question cannot be answered: nothing there (kNotFound), or the path cannot be looked
  // at (a folder above this user may not search: kAccessDenied), *allowed left alone.
  virtual Status mayReadAndWrite(const std::string& path, bool* allowed) = 0;

  // ---- replacing a file (the atomic writer) ----
  // Opens the new file |path| for writing (as OpenMode::kCreateNew) that is to take the
  // place of |replaced|, which a look found as |replacedInfo|: it is made with the rights of
  // that file, so that the replacement is never open to more users than the file it
  // replaces (Linux: |replacedInfo|'s permission bits less the creation mask), or with
  // Access::kUsual when |replaced| is no regular file. *rightsComplete tells whether it got
  // every one of those rights; when not, giveRightsOf gives the rest.
  virtual Status openReplacement(const std::string& path, const std::string& replaced,
                                 const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                                 bool* rightsComplete) = 0;
  // Gives the file |path| the rights of |replaced| (a look found |replacedInfo|; Linux: one
  // chmod to its permission bits).
  virtual Status giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                              const std::string& path) = 0;

  // ---- inter-process locks ----
  // flock on |lockPath|, polled until |timeoutMs|; kTimedOut when it stays held by another
  // process. The lock file is made when missing, the owner's alone (so that no other user
  // can open it to hold the lock), and only a regular file is taken, never through a link
  // (a link at |lockPath| fails with kInvalidArgument). Linux: one of ours that others may
  // open loses their bits (fchmod through the opened file).
  virtual Status lockFile(const std::string& lockPath, int timeoutMs,
                          std::unique_ptr<FileLock>* lock) = 0;

  // ---- folders held open ----
  // Opens the folder at |path| and holds it (see DirectoryHandle): links along the path,
  // the last one included, are followed as open(2) follows them; what is then opened
  // through the handle never goes through a link. On failure *dir is left null
  // (kNotADirectory for anything but a folder).
  virtual Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) = 0;
  // ---- end of folders held open ----

  // ---- locations ----
  virtual std::optional<std::string> getEnvironmentVariable(const std::string& name) = 0;
  // BRUME_SYSROOT without a trailing "/", "" for the real root.
  virtual std::string sysroot() = 0;
  // The known folder |kind| (SHGetFolderPathW, SHGetKnownFolderPath, GetTempPathW), without
  // a final separator except kTemp's; *path is left alone on failure. Where each is on
  // Linux: docs/platform.md, "Folders".
  virtual Status knownFolder(KnownFolder kind, std::string* path) = 0;
  // Shorthands of knownFolder: the folder, or "" when it is unknown.
  std::string homeFolder() { return knownFolderOrEmpty(KnownFolder::kProfile); }
  std::string localAppDataFolder() { return knownFolderOrEmpty(KnownFolder::kLocalAppData); }
  std::string roamingAppDataFolder() { return knownFolderOrEmpty(KnownFolder::kRoamingAppData); }
  std::string tempFolder() { return knownFolderOrEmpty(KnownFolder::kTemp); }
  virtual Status executablePath(std::string* path) = 0;

  // ---- registry ----
  // Reads |valueName| under |root|\|subkey| ("\" separated), the key opened in |view|, as
  // |type| (RegQueryValueExW); *value is left alone on failure. kNotFound when the key or
  // the value is absent. The empty value name is the key's default value. A text read has
  // a query buffer of |queryBufferBytes|.
  //
  // Linux (docs/platform.md, "The registry"): a key is a folder, a value the file named
  // after it holding its text, one final newline dropped; both views read the same tree.
  // kInvalidArgument for a name that is ".", ".." or holds "/" (a registry name never
  // leaves its tree), and for a kDword value whose text is not a decimal number of 32
  // bits. The value file must be a regular file no longer than a text that fits the buffer
  // takes as UTF-8 (three bytes a unit) with its newline; it is read no further than one
  // byte past that, and a longer one is refused with errorCodeFileTooLarge.
  virtual Status readRegistryValue(const std::string& root, const std::string& subkey,
                                   const std::string& valueName, RegistryView view,
                                   RegistryValueType type, RegistryValue* value,
                                   uint64_t queryBufferBytes = kRegistryQueryBufferBytes) = 0;
  // Whether the key |root|\|subkey| can be opened in |view| (RegOpenKeyExW).
  virtual bool registryKeyExists(const std::string& root, const std::string& subkey,
                                 RegistryView view) = 0;

  // ---- machine facts ----
  // Windows asks the management service (WMI on ROOT\CIMV2), the device-setup service and
  // the IP helper; Linux reads sysfs under BRUME_SYSROOT (docs/platform.md, "Machine
  // facts"). On Windows each call initialises COM on the calling thread for its own use
  // and gives it back before it returns. The list calls clear their output first.
  //
  // Whether the management service can be reached at all. Linux: kAccessDenied or
  // kNotFound when the class folder cannot be read; Windows: the failing HRESULT.
  virtual Status machineFactsAvailable() = 0;
  // "board_serial" (Win32_BaseBoard) or "product_serial" (Win32_BIOS): the first row's
  // SerialNumber; null or unreadable reads as empty. Windows: another name is kNotFound
  // (Linux reads any field of R/sys/class/dmi/id).
  virtual Status readDmiField(const std::string& name, std::string* value) = 0;
  // CPUID leaves 0x80000002-4 up to the first zero byte, else Win32_Processor's Name.
  virtual Status processorBrandString(std::string* brand) = 0;
  virtual Status listPciNetDevices(std::vector<PciNetDevice>* devices) = 0;
  // The interface table's Ethernet rows, in table order.
  virtual Status listNetInterfaces(std::vector<NetInterface>* interfaces) = 0;
  // The management service's network adapters, in enumeration order.
  virtual Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) = 0;
  // The disk drives (optical ones excepted on Linux), in enumeration order.
  virtual Status listBlockDevices(std::vector<BlockDevice>* devices) = 0;

  // ---- user, OS, process, time ----
  virtual Status userName(std::string* name) = 0;
  // The current user's id, as PathInfo::ownerId gives owners (Linux: the effective uid).
  // Upper layers ask ownedByCurrentUser; tests build owners from it.
  virtual uint32_t userId() = 0;
  // What the operating system tells about itself. Linux: the kernel's (uname): a 64-bit
  // machine name gives 64; x86_64 architecture 1, aarch64 2; the release's first three
  // numbers are the version and the build ("6.1.0-18-amd64" is 6.1, build 0), service
  // pack 0.
  virtual OsFacts osFacts() = 0;
  // The system's name as people know it ("Windows 10"; Linux: PRETTY_NAME, else NAME, of
  // os-release under BRUME_SYSROOT); kNotFound when it has none, *name left alone.
  virtual Status osName(std::string* name) = 0;
  // Linux: the first non-empty of LC_ALL, LC_MESSAGES and LANG ("de_CH.UTF-8" is "de",
  // "CH"); "C", "POSIX" and none at all are no language.
  virtual UiLanguage uiLanguage() = 0;
  // The file version of the module (program or library) at |modulePath|
  // (GetFileVersionInfoW, VerQueryValueW); *version is left alone on failure. Linux has no
  // version resources: the first line "a.b.c.d" of the text file beside the module, named
  // like it with the extension ".version" (Pexa/Quillane.exe: Pexa/Quillane.version), read
  // up to 256 bytes, each number below 65536. kNotFound without that file;
  // kInvalidArgument for a first line of another form.
  virtual Status fileVersion(const std::string& modulePath, FileVersion* version) = 0;
  virtual uint32_t processId() = 0;
  // True while a process with id |pid| exists (also one of another user).
  virtual bool processRunning(uint32_t pid) = 0;
  virtual uint64_t threadId() = 0;
  virtual int64_t nowMicros() = 0;  // wall clock, since the epoch
  virtual int64_t monotonicMillis() = 0;
  virtual LocalTime localTime(int64_t micros) = 0;
  // strftime in the current locale, e.g. "%x %X".
  virtual std::string formatLocalTime(int64_t micros, const char* format) = 0;
  virtual void sleepMillis(int ms) = 0;
  virtual void randomBytes(void* buffer, size_t size) = 0;

  // ---- COM initialisation of the calling thread ----
  // CoInitializeEx on Windows, a counted stand-in on Linux: the first initialisation of a
  // thread answers kOk, later ones kAlreadyInitialised; each of those takes one reference
  // that comUninitialize gives back. kChangedMode (the thread is in another apartment)
  // takes none.
  virtual ComInitResult comInitialize() = 0;
  virtual void comUninitialize() = 0;
  // The calling thread's references; for tests to check the balance.
  virtual int comReferences() = 0;

 private:
  std::string knownFolderOrEmpty(KnownFolder kind) {
    std::string path;
    return knownFolder(kind, &path) ? path : std::string();
  }
};

// The process-wide Env: the POSIX backend unless a test installed another.
Env& env();
// The backend itself, for wrappers to forward to.
Env& defaultEnv();

// For tests: installs |replacement| for the lifetime of this object. |replacement| must
// outlive it.
class ScopedEnvOverride {
 public:
  explicit ScopedEnvOverride(Env* replacement);
  ~ScopedEnvOverride();
  ScopedEnvOverride(const ScopedEnvOverride&) = delete;
  ScopedEnvOverride& operator=(const ScopedEnvOverride&) = delete;

 private:
  Env* previous_;
};

}  // namespace platform
