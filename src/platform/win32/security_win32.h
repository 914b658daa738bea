#pragma once
// Who may use an item, in Win32 terms: the SIDs of the user this process runs as, an
// item's owner and DACL, the DACLs this backend gives, and the security a new item is
// made with. Private to src/platform/win32/.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/env.h"

namespace platform::win32 {

// A SID or an ACL, as bytes of its own.
using SidBytes = std::vector<BYTE>;
using AclBytes = std::vector<BYTE>;

// The user this process runs as (TokenUser), read once per process; empty when the token
// cannot be read.
const SidBytes& currentUserSid();
// The owner that items this process makes get by default (TokenOwner): the user, or for
// an elevated administrator the Administrators group. Read once per process.
const SidBytes& defaultOwnerSid();
// A 32-bit FNV-1a digest of the SID's bytes: what PathInfo::ownerId carries. 0 for none.
uint32_t ownerKeyOf(PSID sid);

// An item's owner and DACL, as GetSecurityInfo reads them off an open handle.
class ItemSecurity {
 public:
  ItemSecurity() = default;
  ~ItemSecurity();
  ItemSecurity(const ItemSecurity&) = delete;
  ItemSecurity& operator=(const ItemSecurity&) = delete;

  // Reads them off |item|, which must be open with READ_CONTROL.
  Status read(HANDLE item);
  PSID owner() const { return owner_; }
  // Null when the item has no DACL, which lets everyone do everything.
  PACL dacl() const { return dacl_; }
  // True when the DACL takes nothing from the folder above (SE_DACL_PROTECTED).
  bool isProtected() const { return protected_; }
  // Whether anyone but the owner, and the system itself, has a right on the item
  // (daclLetsOthersIn).
  bool othersMayUse() const;

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  PSID owner_ = nullptr;
  PACL dacl_ = nullptr;
  bool protected_ = false;
};

// Builds a DACL entry by entry, in the order given.
class AclBuilder {
 public:
  // Lets |sid| do |rights|; |flags| are the entry's inheritance flags.
  Status allow(PSID sid, DWORD rights, BYTE flags = 0);
  // The entries of |dacl| that |keep| accepts (all when it is empty), as the item's own
  // (not inherited): what an item gets whose DACL is to be protected. With |explicitOnly|
  // the inherited entries are left out, so that the folder above gives them again.
  Status addFrom(PACL dacl, bool explicitOnly,
                 const std::function<bool(const ACE_HEADER* ace)>& keep = nullptr);
  Status build(AclBytes* acl) const;

 private:
  std::vector<std::vector<BYTE>> entries_;
  BYTE revision_ = ACL_REVISION;
};

// The inheritance flags of an entry that what a folder holds inherits (none for a file).
BYTE inheritanceFor(bool folder);
// A DACL granting |sid| full control and nobody else anything; for a folder the entry is
// inherited by what the folder holds.
Status ownerOnlyAcl(PSID sid, bool folder, AclBytes* acl);
// The rights |security| describes, as a DACL for an item that is to have them: all of it
// when protected, else its own entries only (the folder gives the inherited ones).
Status aclLike(const ItemSecurity& security, AclBytes* acl);
// |dacl| without the entries that let anyone but |owner| and the system in (those that deny
// stay), every entry the item's own: what removing others' access leaves, for a DACL that
// no longer inherits. For no DACL at all, which lets everyone in, the owner's full control
// alone.
Status aclWithoutOthers(PACL dacl, PSID owner, bool folder, AclBytes* acl);
// The item's own entries of |dacl| (all of them when it is |isProtected|, so that none is
// lost) and one giving |sid| full control: what granting |sid| full control makes.
Status aclWithFullControlFor(PACL dacl, bool isProtected, PSID sid, bool folder, AclBytes* acl);
// The DACL standing for the POSIX bits |mode|: |owner|'s full control alone when no group
// or other bit is set, else also everyone's read, write and execute (or search) as the
// group and other bits allow.
Status aclForMode(PSID owner, uint32_t mode, bool folder, AclBytes* acl);

// Whether an entry of |dacl| (null: no DACL, everyone may do everything) that applies to
// the item itself lets anyone in but |owner| and the system. The system (LocalSystem) is
// not counted: like root on Linux, no right keeps it out.
bool daclLetsOthersIn(PACL dacl, PSID owner);
// Whether an entry of |dacl| that applies to the item itself gives |sid| full control.
bool grantsFullControl(PACL dacl, PSID sid);
// Whether |sid| stands for |owner|, or for the system itself (LocalSystem, OWNER RIGHTS).
bool isOwnerOrSystem(PSID sid, PSID owner);
// The SID of what a plain allow or deny entry names; null for an object entry, whose SID
// sits elsewhere.
PSID sidOfEntry(const ACE_HEADER* ace);
// A well-known SID (Everyone, BUILTIN\Administrators, ...).
SidBytes wellKnownSid(WELL_KNOWN_SID_TYPE type);

// Sets |dacl| on |item| (open with WRITE_DAC), protected from inheritance or not; with
// |owner| also the owner (which needs WRITE_OWNER).
Status setItemDacl(HANDLE item, PACL dacl, bool isProtected, PSID owner = nullptr);
// Makes |item| (open with READ_CONTROL and WRITE_DAC; opened again with WRITE_OWNER when
// another owner is to be replaced) the current user's alone: the user owns it, and a
// protected DACL grants only the user full control.
Status makeItemOwnerOnly(HANDLE item, bool folder);

// The security a new file or folder is made with (CreateFileW, CreateDirectoryW).
// Holds pointers into itself: neither copied nor moved.
class CreationSecurity {
 public:
  CreationSecurity() = default;
  CreationSecurity(const CreationSecurity&) = delete;
  CreationSecurity& operator=(const CreationSecurity&) = delete;

  // Access::kUsual: what the folder above gives (no descriptor of its own);
  // Access::kOwnerOnly: the current user owns it and a protected DACL grants only the user
  // full control (inherited by what a folder holds).
  Status forAccess(Access access, bool folder);
  // The DACL of |security|, as aclLike gives it, protected as that one is.
  Status like(const ItemSecurity& security);
  // What CreateFileW and CreateDirectoryW take; null for the folder's rights.
  SECURITY_ATTRIBUTES* attributes() { return inherited_ ? nullptr : &attributes_; }

 private:
  Status describe(PSID owner, bool isProtected);

  bool inherited_ = true;
  AclBytes acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace platform::win32
