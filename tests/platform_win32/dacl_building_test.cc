// The DACLs each intent of Env gives an item, built from a DACL as the system reports it:
// who they let in, and what they keep. (Setting them is SetSecurityInfo's part.)
// <sddl.h> needs <windows.h> before it.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>

#include "platform/win32/security_win32.h"

namespace platform::win32 {
namespace {

// A DACL written in SDDL, "<user>" standing for the current user's SID.
class SddlDacl {
 public:
  explicit SddlDacl(const std::wstring& sddl) {
    std::wstring text = L"D:" + sddl;
    const std::wstring user = userSidText();
    for (size_t at = text.find(L"<user>"); at != std::wstring::npos; at = text.find(L"<user>")) {
      text.replace(at, 6, user);
    }
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        text.c_str(), SDDL_REVISION_1, &descriptor_, nullptr))
        << ::GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ::GetSecurityDescriptorDacl(descriptor_, &present, &dacl_, &defaulted);
  }
  ~SddlDacl() { ::LocalFree(descriptor_); }
  PACL get() const { return dacl_; }

  static std::wstring userSidText() {
    LPWSTR text = nullptr;
    ::ConvertSidToStringSidW(const_cast<BYTE*>(currentUserSid().data()), &text);
    const std::wstring result = text != nullptr ? text : L"";
    ::LocalFree(text);
    return result;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  PACL dacl_ = nullptr;
};

PACL asAcl(const AclBytes& bytes) {
  return reinterpret_cast<PACL>(const_cast<BYTE*>(bytes.data()));
}

// The entries of |acl| in SDDL, "<user>" for the current user.
std::wstring sddlOf(const AclBytes& acl) {
  SECURITY_DESCRIPTOR descriptor;
  ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ::SetSecurityDescriptorDacl(&descriptor, TRUE, asAcl(acl), FALSE);
  LPWSTR text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
  std::wstring result = text != nullptr ? text : L"";
  ::LocalFree(text);
  const std::wstring user = SddlDacl::userSidText();
  for (size_t at = result.find(user); at != std::wstring::npos; at = result.find(user)) {
    result.replace(at, user.size(), L"<user>");
  }
  return result;
}

PSID user() { return const_cast<BYTE*>(currentUserSid().data()); }

TEST(DaclBuildingTest, TheCurrentUserIsKnownAndHasAKey) {
  ASSERT_FALSE(currentUserSid().empty());
  EXPECT_TRUE(::IsValidSid(user()));
  EXPECT_NE(ownerKeyOf(user()), 0u);
  EXPECT_EQ(ownerKeyOf(nullptr), 0u);
  const SidBytes system = wellKnownSid(WinLocalSystemSid);
  EXPECT_NE(ownerKeyOf(const_cast<BYTE*>(system.data())), ownerKeyOf(user()));
}

TEST(DaclBuildingTest, OwnerOnlyIsOneEntryOfFullControlInheritedByWhatAFolderHolds) {
  AclBytes acl;
  ASSERT_TRUE(ownerOnlyAcl(user(), false, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(A;;FA;;;<user>)");
  ASSERT_TRUE(ownerOnlyAcl(user(), true, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(A;OICI;FA;;;<user>)");
  EXPECT_FALSE(daclLetsOthersIn(asAcl(acl), user()));
  EXPECT_FALSE(ownerOnlyAcl(nullptr, false, &acl));
}

// What lets others in: an entry that gives anyone but the owner and the system something
// on the item itself. Denying, giving nothing or giving only to what a folder holds does
// not.
TEST(DaclBuildingTest, WhoALookCountsAsOthers) {
  struct Case {
    const wchar_t* dacl;
    bool othersIn;
  } cases[] = {
      {L"(A;;FA;;;<user>)", false},
      {L"(A;;FA;;;<user>)(A;;FA;;;SY)", false},
      {L"(A;;FA;;;<user>)(A;;FA;;;OW)", false},  // OWNER RIGHTS
      {L"(A;;FA;;;<user>)(A;;0x1200a9;;;WD)", true},
      {L"(A;;FA;;;<user>)(A;ID;FA;;;BA)", true},
      {L"(A;;FA;;;<user>)(D;;FA;;;WD)", false},
      {L"(A;;FA;;;<user>)(A;OICIIO;FA;;;WD)", false},  // only for what a folder holds
      {L"", false},                                    // nobody may do anything
  };
  for (const Case& c : cases) {
    SddlDacl dacl(c.dacl);
    EXPECT_EQ(daclLetsOthersIn(dacl.get(), user()), c.othersIn) << c.dacl;
  }
  EXPECT_TRUE(daclLetsOthersIn(nullptr, user()));  // no DACL: everyone may do everything
  const SidBytes someoneElse = wellKnownSid(WinBuiltinUsersSid);
  SddlDacl usersOwn(L"(A;;FA;;;BU)");
  EXPECT_FALSE(daclLetsOthersIn(usersOwn.get(), const_cast<BYTE*>(someoneElse.data())));
}

// Others' entries go, the owner's and the system's and every denial stay, all of them as
// the item's own (the DACL no longer inherits).
TEST(DaclBuildingTest, RemovingOthersKeepsTheOwnerTheSystemAndDenials) {
  SddlDacl dacl(L"(D;;FW;;;BG)(A;;FA;;;<user>)(A;;0x1200a9;;;WD)(A;ID;FA;;;SY)(A;ID;FA;;;BA)");
  AclBytes acl;
  ASSERT_TRUE(aclWithoutOthers(dacl.get(), user(), false, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(D;;FW;;;BG)(A;;FA;;;<user>)(A;;FA;;;SY)");
  EXPECT_FALSE(daclLetsOthersIn(asAcl(acl), user()));
  ASSERT_TRUE(aclWithoutOthers(nullptr, user(), true, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(A;OICI;FA;;;<user>)");
}

// Granting full control adds one entry to the item's own; a DACL that inherits gets the
// inherited ones from its folder again, a protected one keeps them as its own.
TEST(DaclBuildingTest, GrantingFullControlAddsOneEntry) {
  const SidBytes administrators = wellKnownSid(WinBuiltinAdministratorsSid);
  PSID admins = const_cast<BYTE*>(administrators.data());
  SddlDacl dacl(L"(A;;FR;;;WD)(A;ID;FA;;;<user>)");
  EXPECT_FALSE(grantsFullControl(dacl.get(), admins));
  AclBytes acl;
  ASSERT_TRUE(aclWithFullControlFor(dacl.get(), false, admins, false, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(A;;FR;;;WD)(A;;FA;;;BA)");
  EXPECT_TRUE(grantsFullControl(asAcl(acl), admins));
  ASSERT_TRUE(aclWithFullControlFor(dacl.get(), true, admins, true, &acl));
  EXPECT_EQ(sddlOf(acl), L"D:(A;;FR;;;WD)(A;;FA;;;<user>)(A;OICI;FA;;;BA)");

  SddlDacl already(L"(A;;FA;;;BA)");
  EXPECT_TRUE(grantsFullControl(already.get(), admins));
  SddlDacl generic(L"(A;;GA;;;BA)");
  EXPECT_TRUE(grantsFullControl(generic.get(), admins));
  SddlDacl forChildren(L"(A;OICIIO;FA;;;BA)");
  EXPECT_FALSE(grantsFullControl(forChildren.get(), admins));
}

TEST(DaclBuildingTest, PermissionBitsBecomeTheOwnersAndEveryonesEntries) {
  struct Case {
    uint32_t mode;
    bool folder;
    const wchar_t* sddl;
  } cases[] = {
      {0600, false, L"D:(A;;FA;;;<user>)"},
      {0400, false, L"D:(A;;FA;;;<user>)"},  // the write bit is the read-only attribute
      {0700, true, L"D:(A;OICI;FA;;;<user>)"},
      {0644, false, L"D:(A;;FA;;;<user>)(A;;FR;;;WD)"},
      {0660, false, L"D:(A;;FA;;;<user>)(A;;0x12019f;;;WD)"},
      {0755, true, L"D:(A;OICI;FA;;;<user>)(A;OICI;0x1200a9;;;WD)"},
  };
  for (const Case& c : cases) {
    AclBytes acl;
    ASSERT_TRUE(aclForMode(user(), c.mode, c.folder, &acl)) << c.mode;
    EXPECT_EQ(sddlOf(acl), c.sddl) << c.mode;
    EXPECT_EQ(daclLetsOthersIn(asAcl(acl), user()), (c.mode & 077) != 0) << c.mode;
  }
}

}  // namespace
}  // namespace platform::win32
