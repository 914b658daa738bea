#pragma once
// A registry key of the test's own, HKEY_CURRENT_USER\Software\TavPrefsTest\<test>-<pid>,
// made for each test and deleted with everything in it afterwards; no other key is ever
// written. Values are stored with RegSetValueExW as given, also without a final zero.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace win32test {

class RegistryKeyTest : public ::testing::Test {
 protected:
  static constexpr const char* kRoot = "HKEY_CURRENT_USER";
  static constexpr const wchar_t* kTestsKey = L"Software\\TavPrefsTest";

  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name() + "-" +
                             std::to_string(::GetCurrentProcessId());
    subkey_ = "Software\\TavPrefsTest\\" + name;
    wideSubkey_ = std::wstring(kTestsKey) + L"\\" + std::wstring(name.begin(), name.end());
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, wideSubkey_.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }

  void TearDown() override {
    if (key_ != nullptr) ::RegCloseKey(key_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, wideSubkey_.c_str());
    // Gone only once no other test's key is left in it.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kTestsKey);
  }

  // The subkey of the test's key, below HKEY_CURRENT_USER.
  const std::string& subkey() const { return subkey_; }

  void setValue(const wchar_t* name, DWORD type, const void* data, size_t bytes) {
    ASSERT_EQ(::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
  }

  // |text|, and its final zero unless |finalZero| is false.
  void setText(const wchar_t* name, const std::wstring& text, bool finalZero = true,
               DWORD type = REG_SZ) {
    setValue(name, type, text.c_str(), (text.size() + (finalZero ? 1 : 0)) * sizeof(wchar_t));
  }

  void setDword(const wchar_t* name, DWORD number) {
    setValue(name, REG_DWORD, &number, sizeof(number));
  }

  // A key below the test's key.
  void makeSubkey(const wchar_t* name) {
    HKEY made = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(key_, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &made, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(made);
  }

 private:
  std::string subkey_;
  std::wstring wideSubkey_;
  HKEY key_ = nullptr;
};

}  // namespace win32test
