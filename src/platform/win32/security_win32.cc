#include "platform/win32/security_win32.h"

#include <aclapi.h>

#include <algorithm>

#include "platform/win32/error_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/handle_win32.h"

namespace platform::win32 {
namespace {

constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// The entries of a folder's DACL that reach the files and folders made in it.
constexpr BYTE kFolderInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// The POSIX bits of aclForMode: the other bits, the group bits above them.
constexpr uint32_t kOtherBits = 07;
constexpr int kGroupShift = 3;
constexpr uint32_t kReadBit = 04;
constexpr uint32_t kWriteBit = 02;
constexpr uint32_t kExecuteBit = 01;

// One piece of the process token (TokenUser, TokenOwner), as bytes.
std::vector<BYTE> tokenInformation(TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  ScopedHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> bytes(size);
  if (size == 0 || !::GetTokenInformation(token, kind, bytes.data(), size, &size)) return {};
  return bytes;
}

SidBytes sidBytes(PSID sid) {
  if (sid == nullptr || !::IsValidSid(sid)) return {};
  const BYTE* first = static_cast<const BYTE*>(sid);
  return SidBytes(first, first + ::GetLengthSid(sid));
}

SidBytes tokenUserSid() {
  const std::vector<BYTE> bytes = tokenInformation(TokenUser);
  if (bytes.empty()) return {};
  return sidBytes(reinterpret_cast<const TOKEN_USER*>(bytes.data())->User.Sid);
}

SidBytes tokenOwnerSid() {
  const std::vector<BYTE> bytes = tokenInformation(TokenOwner);
  if (bytes.empty()) return {};
  return sidBytes(reinterpret_cast<const TOKEN_OWNER*>(bytes.data())->Owner);
}

PSID asSid(const SidBytes& bytes) {
  return bytes.empty() ? nullptr : const_cast<BYTE*>(bytes.data());
}

bool isAllowEntry(const ACE_HEADER* ace) {
  switch (ace->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
      return true;
    default:
      return false;
  }
}

// An entry that gives something on the item itself (not only to what a folder holds).
bool allowsOnItem(const ACE_HEADER* ace) {
  return isAllowEntry(ace) && (ace->AceFlags & INHERIT_ONLY_ACE) == 0 &&
         reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask != 0;
}

// Calls |visit| with each entry of |dacl| until it answers true; false when none did (or
// an entry could not be read, then also |unreadable|).
template <typename Visit>
bool anyEntry(PACL dacl, bool unreadable, Visit visit) {
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return unreadable;
    if (visit(ace)) return true;
  }
  return false;
}

}  // namespace

const SidBytes& currentUserSid() {
  static const SidBytes sid = tokenUserSid();
  return sid;
}

const SidBytes& defaultOwnerSid() {
  static const SidBytes sid = tokenOwnerSid();
  return sid;
}

uint32_t ownerKeyOf(PSID sid) {
  if (sid == nullptr || !::IsValidSid(sid)) return 0;
  uint32_t hash = kFnvOffsetBasis;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  for (DWORD i = 0, length = ::GetLengthSid(sid); i < length; ++i) {
    hash = (hash ^ bytes[i]) * kFnvPrime;
  }
  return hash;
}

SidBytes wellKnownSid(WELL_KNOWN_SID_TYPE type) {
  SidBytes sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

PSID sidOfEntry(const ACE_HEADER* ace) {
  switch (ace->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      return const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->SidStart);
    default:
      return nullptr;
  }
}

bool isOwnerOrSystem(PSID sid, PSID owner) {
  return (owner != nullptr && ::EqualSid(sid, owner)) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
         ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

BYTE inheritanceFor(bool folder) { return folder ? kFolderInheritance : 0; }

ItemSecurity::~ItemSecurity() {
  if (descriptor_ != nullptr) ::LocalFree(descriptor_);
}

Status ItemSecurity::read(HANDLE item) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  const DWORD error = ::GetSecurityInfo(item, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return win32Error(error);
  if (descriptor_ != nullptr) ::LocalFree(descriptor_);
  descriptor_ = descriptor;
  owner_ = owner;
  dacl_ = dacl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  protected_ = ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
               (control & SE_DACL_PROTECTED) != 0;
  return Status::ok();
}

bool ItemSecurity::othersMayUse() const { return daclLetsOthersIn(dacl_, owner_); }

bool daclLetsOthersIn(PACL dacl, PSID owner) {
  if (dacl == nullptr) return true;
  return anyEntry(dacl, true, [&](const ACE_HEADER* ace) {
    if (!allowsOnItem(ace)) return false;
    const PSID sid = sidOfEntry(ace);
    return sid == nullptr || !isOwnerOrSystem(sid, owner);
  });
}

Status AclBuilder::allow(PSID sid, DWORD rights, BYTE flags) {
  if (sid == nullptr || !::IsValidSid(sid)) return win32Error(ERROR_INVALID_SID);
  const DWORD sidSize = ::GetLengthSid(sid);
  const size_t size = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sidSize;
  std::vector<BYTE> entry(size);
  auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry.data());
  ace->Header.AceType = ACCESS_ALLOWED_ACE_TYPE;
  ace->Header.AceFlags = flags;
  ace->Header.AceSize = static_cast<WORD>(size);
  ace->Mask = rights;
  if (!::CopySid(sidSize, &ace->SidStart, sid)) return lastWin32Error();
  entries_.push_back(std::move(entry));
  return Status::ok();
}

Status AclBuilder::addFrom(PACL dacl, bool explicitOnly,
                           const std::function<bool(const ACE_HEADER* ace)>& keep) {
  if (dacl == nullptr) return win32Error(ERROR_INVALID_ACL);
  revision_ = std::max(revision_, dacl->AclRevision);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return lastWin32Error();
    if (explicitOnly && (ace->AceFlags & INHERITED_ACE) != 0) continue;
    if (keep && !keep(ace)) continue;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(ace);
    std::vector<BYTE> entry(bytes, bytes + ace->AceSize);
    reinterpret_cast<ACE_HEADER*>(entry.data())->AceFlags &= ~INHERITED_ACE;
    entries_.push_back(std::move(entry));
  }
  return Status::ok();
}

Status AclBuilder::build(AclBytes* acl) const {
  DWORD size = sizeof(ACL);
  for (const std::vector<BYTE>& entry : entries_) size += static_cast<DWORD>(entry.size());
  AclBytes bytes(size);
  PACL built = reinterpret_cast<PACL>(bytes.data());
  if (!::InitializeAcl(built, size, revision_)) return lastWin32Error();
  for (const std::vector<BYTE>& entry : entries_) {
    std::vector<BYTE> copy = entry;  // AddAce takes a writable entry
    if (!::AddAce(built, revision_, MAXDWORD, copy.data(), static_cast<DWORD>(copy.size()))) {
      return lastWin32Error();
    }
  }
  *acl = std::move(bytes);
  return Status::ok();
}

Status ownerOnlyAcl(PSID sid, bool folder, AclBytes* acl) {
  AclBuilder builder;
  const Status status = builder.allow(sid, FILE_ALL_ACCESS, inheritanceFor(folder));
  return status ? builder.build(acl) : status;
}

Status aclLike(const ItemSecurity& security, AclBytes* acl) {
  AclBuilder builder;
  const Status status = builder.addFrom(security.dacl(), !security.isProtected());
  return status ? builder.build(acl) : status;
}

Status aclWithoutOthers(PACL dacl, PSID owner, bool folder, AclBytes* acl) {
  if (dacl == nullptr) return ownerOnlyAcl(owner, folder, acl);
  AclBuilder builder;
  const Status status = builder.addFrom(dacl, false, [&](const ACE_HEADER* ace) {
    const PSID sid = sidOfEntry(ace);
    const bool denies =
        ace->AceType == ACCESS_DENIED_ACE_TYPE || ace->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE;
    return sid != nullptr && (denies || isOwnerOrSystem(sid, owner));
  });
  return status ? builder.build(acl) : status;
}

Status aclWithFullControlFor(PACL dacl, bool isProtected, PSID sid, bool folder, AclBytes* acl) {
  AclBuilder builder;
  Status status;
  if (dacl != nullptr) status = builder.addFrom(dacl, !isProtected);
  if (status) status = builder.allow(sid, FILE_ALL_ACCESS, inheritanceFor(folder));
  return status ? builder.build(acl) : status;
}

Status aclForMode(PSID owner, uint32_t mode, bool folder, AclBytes* acl) {
  const uint32_t others = ((mode >> kGroupShift) | mode) & kOtherBits;
  if (others == 0) return ownerOnlyAcl(owner, folder, acl);
  DWORD rights = 0;
  if ((others & kReadBit) != 0) rights |= FILE_GENERIC_READ;
  if ((others & kWriteBit) != 0) rights |= FILE_GENERIC_WRITE;
  if ((others & kExecuteBit) != 0) rights |= FILE_GENERIC_EXECUTE;
  const SidBytes everyone = wellKnownSid(WinWorldSid);
  AclBuilder builder;
  Status status = builder.allow(owner, FILE_ALL_ACCESS, inheritanceFor(folder));
  if (status) status = builder.allow(asSid(everyone), rights, inheritanceFor(folder));
  return status ? builder.build(acl) : status;
}

bool grantsFullControl(PACL dacl, PSID sid) {
  if (dacl == nullptr) return true;
  return anyEntry(dacl, false, [&](const ACE_HEADER* ace) {
    if (!allowsOnItem(ace)) return false;
    const PSID named = sidOfEntry(ace);
    const DWORD mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask;
    return named != nullptr && ::EqualSid(named, sid) &&
           ((mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS || (mask & GENERIC_ALL) != 0);
  });
}

Status setItemDacl(HANDLE item, PACL dacl, bool isProtected, PSID owner) {
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  what |= isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
  if (owner != nullptr) what |= OWNER_SECURITY_INFORMATION;
  return win32Error(::SetSecurityInfo(item, SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr));
}

Status makeItemOwnerOnly(HANDLE item, bool folder) {
  // 1. Who owns it now.
  ItemSecurity security;
  Status status = security.read(item);
  if (!status) return status;
  // 2. The DACL of the current user alone.
  const PSID user = asSid(currentUserSid());
  AclBytes acl;
  status = ownerOnlyAcl(user, folder, &acl);
  if (!status) return status;
  PACL dacl = reinterpret_cast<PACL>(acl.data());
  // 3. An item the user owns takes only the DACL; another owner is replaced by the user,
  //    through a handle that may change the owner.
  if (security.owner() != nullptr && ::EqualSid(security.owner(), user)) {
    return setItemDacl(item, dacl, true);
  }
  ScopedHandle owning(::ReOpenFile(item, READ_CONTROL | WRITE_DAC | WRITE_OWNER, kShareAll,
                                   folder ? FILE_FLAG_BACKUP_SEMANTICS : 0));
  if (!owning.valid()) return lastWin32Error();
  return setItemDacl(owning.get(), dacl, true, user);
}

Status CreationSecurity::forAccess(Access access, bool folder) {
  inherited_ = access != Access::kOwnerOnly;
  if (inherited_) return Status::ok();
  const PSID user = asSid(currentUserSid());
  const Status status = ownerOnlyAcl(user, folder, &acl_);
  return status ? describe(user, true) : status;
}

Status CreationSecurity::like(const ItemSecurity& security) {
  // No DACL at all lets everyone do everything: the new item takes its folder's.
  inherited_ = security.dacl() == nullptr;
  if (inherited_) return Status::ok();
  const Status status = aclLike(security, &acl_);
  return status ? describe(nullptr, security.isProtected()) : status;
}

Status CreationSecurity::describe(PSID owner, bool isProtected) {
  inherited_ = false;
  if (!::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      (owner != nullptr && !::SetSecurityDescriptorOwner(&descriptor_, owner, FALSE)) ||
      !::SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_.data()),
                                   FALSE) ||
      (isProtected &&
       !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))) {
    inherited_ = true;
    return lastWin32Error();
  }
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  return Status::ok();
}

}  // namespace platform::win32
