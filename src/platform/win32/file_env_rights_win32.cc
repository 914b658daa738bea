// Who may use an item, in the Win32 Env: the read-only attribute, owners, and the DACLs
// the intents of Env stand for (see access_modes_win32.h for what PathInfo::mode tells).
#include <windows.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_handles_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/path_info_win32.h"
#include "platform/win32/security_win32.h"

namespace platform::win32 {
namespace {

constexpr uint32_t kOwnerWriteBit = 0200;

// Opens the item at |path| (links followed, a folder too) to read and change its rights.
Status openForRights(const std::string& path, DWORD access, AtLink links, ScopedHandle* item,
                     bool* folder) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  OpenRequest request;
  request.access = access | FILE_READ_ATTRIBUTES;
  request.optionalAccess = 0;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == AtLink::kRefuse) request.flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  status = openHandle(wide, request, item);
  if (!status) return status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(item->get(), &info)) return lastWin32Error();
  *folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return Status::ok();
}

// Sets or clears FILE_ATTRIBUTE_READONLY of the open |item|, the other attributes kept.
Status setReadOnlyAttribute(HANDLE item, bool readOnly) {
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandleEx(item, FileBasicInfo, &basic, sizeof(basic))) {
    return lastWin32Error();
  }
  DWORD attributes = basic.FileAttributes & ~FILE_ATTRIBUTE_NORMAL;
  attributes =
      readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  FILE_BASIC_INFO changed{};  // zero times: left as they are
  changed.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(item, FileBasicInfo, &changed, sizeof(changed))
             ? Status::ok()
             : lastWin32Error();
}

// Sets |acl| as the DACL of |item|, protected from inheritance or not.
Status setOwnAcl(HANDLE item, const AclBytes& acl, bool isProtected) {
  return setItemDacl(item, reinterpret_cast<PACL>(const_cast<BYTE*>(acl.data())), isProtected);
}

// The DACL of |replaced| (open with READ_CONTROL) given to |item| (open with WRITE_DAC).
Status giveDaclOf(HANDLE replaced, HANDLE item) {
  ItemSecurity security;
  Status status = security.read(replaced);
  if (!status) return status;
  if (security.dacl() == nullptr) return setItemDacl(item, nullptr, false);
  AclBytes acl;
  status = aclLike(security, &acl);
  return status ? setOwnAcl(item, acl, security.isProtected()) : status;
}

}  // namespace

uint32_t currentUserOwnerKey() {
  static const uint32_t key = ownerKeyOf(const_cast<BYTE*>(currentUserSid().data()));
  return key;
}

// FILE_BASIC_INFO through a handle, so that a link is followed as chmod follows it.
Status Win32FileEnv::setReadOnly(const std::string& path, bool readOnly) {
  ScopedHandle item;
  bool folder = false;
  const Status status = openForRights(path, FILE_WRITE_ATTRIBUTES, AtLink::kFollow, &item, &folder);
  return status ? setReadOnlyAttribute(item.get(), readOnly) : status;
}

// The bits as an item here can have them (aclForMode), the owner's write bit as the
// read-only attribute. So that pathInfo then reports these bits for 0600, 0644, 0700, 0755, 0400
// and 0444.
Status Win32FileEnv::setPermissions(const std::string& path, uint32_t mode) {
  ScopedHandle item;
  bool folder = false;
  Status status = openForRights(path, READ_CONTROL | WRITE_DAC | FILE_WRITE_ATTRIBUTES,
                                AtLink::kFollow, &item, &folder);
  if (!status) return status;
  ItemSecurity security;
  AclBytes acl;
  status = security.read(item.get());
  if (status) status = aclForMode(security.owner(), mode, folder, &acl);
  if (status) status = setOwnAcl(item.get(), acl, true);
  return status ? setReadOnlyAttribute(item.get(), (mode & kOwnerWriteBit) == 0) : status;
}

// The user of the process token, or the owner the token gives new items (for an elevated
// administrator the Administrators group, which then owns what this process makes).
bool Win32FileEnv::ownedByCurrentUser(const PathInfo& info) {
  static const uint32_t defaultOwner = ownerKeyOf(const_cast<BYTE*>(defaultOwnerSid().data()));
  return info.ownerId != 0 &&
         (info.ownerId == currentUserOwnerKey() || info.ownerId == defaultOwner);
}

Status Win32FileEnv::makeOwnerOnly(const std::string& path) {
  ScopedHandle item;
  bool folder = false;
  const Status status =
      openForRights(path, READ_CONTROL | WRITE_DAC, AtLink::kFollow, &item, &folder);
  return status ? makeItemOwnerOnly(item.get(), folder) : status;
}

// The DACL keeps the entries of the owner and the system, and those that deny
// (aclWithoutOthers); it no longer inherits, so that the folder above gives others nothing
// again.
Status Win32FileEnv::removeOthersAccess(const std::string& path, const PathInfo& /*info*/) {
  ScopedHandle item;
  bool folder = false;
  Status status = openForRights(path, READ_CONTROL | WRITE_DAC, AtLink::kFollow, &item, &folder);
  if (!status) return status;
  ItemSecurity security;
  AclBytes acl;
  status = security.read(item.get());
  if (status) status = aclWithoutOthers(security.dacl(), security.owner(), folder, &acl);
  return status ? setOwnAcl(item.get(), acl, true) : status;
}

// An entry giving BUILTIN\Administrators full control (inherited by what a folder holds),
// as the item's own, its inheritance as it was. A link has no rights of its own and is
// left alone, its target too.
Status Win32FileEnv::grantFullControl(const std::string& path) {
  const PathInfo info = pathInfo(path);
  if (info.type == PathType::kMissing) return win32Error(ERROR_FILE_NOT_FOUND);
  if (info.type == PathType::kSymlink) return Status::ok();
  ScopedHandle item;
  bool folder = false;
  Status status = openForRights(path, READ_CONTROL | WRITE_DAC, AtLink::kRefuse, &item, &folder);
  if (!status) return status;
  ItemSecurity security;
  status = security.read(item.get());
  if (!status) return status;
  const SidBytes administrators = wellKnownSid(WinBuiltinAdministratorsSid);
  PSID sid = const_cast<BYTE*>(administrators.data());
  if (administrators.empty()) return win32Error(ERROR_INVALID_SID);
  if (grantsFullControl(security.dacl(), sid)) return Status::ok();
  AclBytes acl;
  status = aclWithFullControlFor(security.dacl(), security.isProtected(), sid, folder, &acl);
  return status ? setOwnAcl(item.get(), acl, security.isProtected()) : status;
}

// Made with the DACL of the file it replaces, so that it is never open to more users even
// for a moment. When that DACL cannot be read it is made the user's alone, and
// giveRightsOf is asked to give the replaced file's rights.
Status Win32FileEnv::openReplacement(const std::string& path, const std::string& replaced,
                                     const PathInfo& replacedInfo,
                                     std::unique_ptr<WritableFile>* file, bool* rightsComplete) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  bool complete = true;
  ItemSecurity replacedSecurity;
  CreationSecurity security;
  if (replacedInfo.type == PathType::kFile) {
    ScopedHandle item;
    bool folder = false;
    complete = openForRights(replaced, READ_CONTROL, AtLink::kFollow, &item, &folder) &&
               replacedSecurity.read(item.get()) && security.like(replacedSecurity);
  }
  CreationSecurity ownerOnly;
  if (!complete) {
    status = ownerOnly.forAccess(Access::kOwnerOnly, false);
    if (!status) return status;
  }
  PathInfo opened;
  status = openWritableFile(wide, OpenMode::kCreateNew,
                            complete ? security.attributes() : ownerOnly.attributes(),
                            AtLink::kFollow, file, &opened);
  if (status) *rightsComplete = complete;
  return status;
}

Status Win32FileEnv::giveRightsOf(const std::string& replaced, const PathInfo& /*replacedInfo*/,
                                  const std::string& path) {
  ScopedHandle from;
  ScopedHandle to;
  bool folder = false;
  Status status = openForRights(replaced, READ_CONTROL, AtLink::kFollow, &from, &folder);
  if (status) status = openForRights(path, READ_CONTROL | WRITE_DAC, AtLink::kFollow, &to, &folder);
  return status ? giveDaclOf(from.get(), to.get()) : status;
}

}  // namespace platform::win32
