// Typed reads of registry values with the caller's query buffer, in the registry views.
#include "platform/win32/registry_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry_key_win32.h"
#include "registry_key_fixture.h"

namespace platform::win32 {
namespace {

using Win32RegistryTest = win32test::RegistryKeyTest;

// What a failed read must leave alone.
RegistryValue untouched() {
  // The type stays at its default, so only the text and the number can show that a failed read
  // wrote to the value.
  RegistryValue value;
  // Neither marker is stored by a test here, so finding one after a read means that field was not
  // written.
  value.text = "untouched";
  value.number = 77;
  return value;
}

// Fixes the root and the subkey, so that a test varies only the value's name, the buffer and the
// view. It keeps the path as text and holds no open key; each read passes the whole path again.
class Reader {
 public:
  explicit Reader(std::string subkey) : subkey_(std::move(subkey)) {}

  // Returns the status of the read unchanged, since tests look at its kind or its code. Only the
  // buffer test and the view test pass the last two arguments.
  Status text(const std::string& name, RegistryValue* value,
              uint64_t bufferBytes = kRegistryQueryBufferBytes,
              RegistryView view = RegistryView::kDefault) const {
    return readRegistryValue("HKEY_CURRENT_USER", subkey_, name, view, RegistryValueType::kString,
                             value, bufferBytes);
  }

  Status dword(const std::string& name, RegistryValue* value) const {
    return readRegistryValue("HKEY_CURRENT_USER", subkey_, name, RegistryView::kDefault,
                             RegistryValueType::kDword, value, kRegistryQueryBufferBytes);
  }

 private:
  // An owned copy, so a Reader can be made from a temporary such as subkey() + "\\Missing".
  std::string subkey_;
};

TEST_F(Win32RegistryTest, TextsComeAsUtf8) {
  setText(L"Name", L"Z\u00fcrich \u20ac");
  // REG_EXPAND_SZ is a type of its own in the registry, yet must be readable as kString like
  // REG_SZ.
  setText(L"Path", L"%SystemRoot%\\Fonts", true, REG_EXPAND_SZ);
  // The empty name is that of the key's unnamed default value, so an empty name in a read is valid
  // and no error.
  setText(L"", L"the default value");
  const Reader reader(subkey());
  RegistryValue value;
  ASSERT_TRUE(reader.text("Name", &value));
  EXPECT_EQ(value.type, RegistryValueType::kString);
  // Each of the two special characters is one UTF-16 unit, but U+00FC becomes two bytes (C3 BC)
  // and U+20AC three (E2 82 AC), so the text grows from 8 units to 11 bytes.
  EXPECT_EQ(value.text, "Z\xc3\xbcrich \xe2\x82\xac");
  ASSERT_TRUE(reader.text("Path", &value));
  EXPECT_EQ(value.text, "%SystemRoot%\\Fonts");  // as stored, not expanded
  ASSERT_TRUE(reader.text("", &value));
  EXPECT_EQ(value.text, "the default value");
}

TEST_F(Win32RegistryTest, ZeroUnitsInsideATextAreKept) {
  // The length 5 is needed: built from the literal alone, the string would end at the zero as
  // "ab". setText stores six units, and the read may drop only the last one.
  setText(L"Name", std::wstring(L"ab\0cd", 5));
  RegistryValue value;
  ASSERT_TRUE(Reader(subkey()).text("Name", &value));
  EXPECT_EQ(value.text, std::string("ab\0cd", 5));
}

TEST_F(Win32RegistryTest, DwordsComeAsNumbers) {
  // Both ends of the range are covered. 0x12345678 would show a wrong byte order, and 0xFFFFFFFF a
  // sign carried into a wider type.
  for (const DWORD number : {0ul, 1ul, 0x12345678ul, 0xFFFFFFFFul}) {
    SCOPED_TRACE(number);
    setDword(L"Number", number);
    RegistryValue value;
    ASSERT_TRUE(Reader(subkey()).dword("Number", &value));
    EXPECT_EQ(value.type, RegistryValueType::kDword);
    EXPECT_EQ(value.number, number);
  }
}

// A text fits when it and its final zero fit the buffer: one that is larger, or fills the
// buffer without the zero, is refused as a value file too large for its buffer on Linux.
TEST_F(Win32RegistryTest, ATextMustFitTheBufferWithItsFinalZero) {
  // A unit is two bytes, and a row fits when (units + 1) * 2 is at most bufferBytes, whether or
  // not the zero is stored. Seven units need 16 bytes and fit in 16; eight need 18 and do not,
  // even when stored without the zero as exactly 16 bytes.
  const struct {
    const char* what;
    size_t units;
    bool finalZero;
    uint64_t bufferBytes;
    bool fits;
  } cases[] = {
      {"seven units and the zero in 16 bytes", 7, true, 16, true},
      {"eight units and the zero in 16 bytes", 8, true, 16, false},
      {"eight units without a zero in 16 bytes", 8, false, 16, false},
      {"seven units without a zero in 16 bytes", 7, false, 16, true},
      {"nothing but the zero", 0, true, 2, true},
      {"nothing at all", 0, false, 2, true},
      {"the largest text of the usual buffer", kRegistryQueryBufferBytes / 2 - 1, true,
       kRegistryQueryBufferBytes, true},
      {"one unit more than that", kRegistryQueryBufferBytes / 2, true, kRegistryQueryBufferBytes,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the value of the round before, so the rows do not depend on their order.
    setText(L"Text", std::wstring(c.units, L'v'), c.finalZero);
    RegistryValue value = untouched();
    const Status status = Reader(subkey()).text("Text", &value, c.bufferBytes);
    if (c.fits) {
      ASSERT_TRUE(status) << status.code();
      // Each 'v' is one byte in UTF-8, so the length also shows that the final zero is not part of
      // the text.
      EXPECT_EQ(value.text, std::string(c.units, 'v'));
    } else {
      EXPECT_FALSE(status);
      EXPECT_EQ(status.code(), errorCodeFileTooLarge());
      EXPECT_EQ(value.text, "untouched");
    }
  }
}

TEST_F(Win32RegistryTest, ValuesOfAnotherTypeAreRefused) {
  const DWORD number = 5;
  const unsigned long long wide = 5;
  // Four bytes, the size of a DWORD, so the read as kDword must be refused for the type and cannot
  // be caught by the size.
  const BYTE bytes[] = {1, 2, 3, 4};
  // The literal adds one more zero, which closes the list: a, 0, b, 0, 0 makes five units, all
  // counted by sizeof.
  const wchar_t list[] = L"a\0b\0";
  setValue(L"Dword", REG_DWORD, &number, sizeof(number));
  setValue(L"Qword", REG_QWORD, &wide, sizeof(wide));
  setValue(L"Binary", REG_BINARY, bytes, sizeof(bytes));
  setValue(L"List", REG_MULTI_SZ, list, sizeof(list));
  // Digits in a text are not converted: reading this as kDword is refused too.
  setText(L"Text", L"5");
  const struct {
    const char* name;
    RegistryValueType readAs;
  } cases[] = {
      {"Dword", RegistryValueType::kString},  {"Qword", RegistryValueType::kDword},
      {"Binary", RegistryValueType::kString}, {"Binary", RegistryValueType::kDword},
      {"List", RegistryValueType::kString},   {"Text", RegistryValueType::kDword},
  };
  const Reader reader(subkey());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegistryValue value = untouched();
    const Status status = c.readAs == RegistryValueType::kDword ? reader.dword(c.name, &value)
                                                                : reader.text(c.name, &value);
    EXPECT_EQ(status.kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(value.text, "untouched");
    EXPECT_EQ(value.number, 77u);
  }
}

TEST_F(Win32RegistryTest, MissingKeysAndValuesAreNotFound) {
  // Stored in the parent of the missing key, so a read that fell back to the parent would succeed
  // and be noticed.
  setText(L"Name", L"x");
  // One value goes through all three failing reads, so the single check after them covers each.
  RegistryValue value = untouched();
  EXPECT_EQ(Reader(subkey()).text("Other", &value).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(Reader(subkey() + "\\Missing").text("Name", &value).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(Reader(subkey() + "\\Missing").dword("Name", &value).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(value.text, "untouched");
  EXPECT_TRUE(registryKeyExists("HKEY_CURRENT_USER", subkey(), RegistryView::kDefault));
  EXPECT_FALSE(
      registryKeyExists("HKEY_CURRENT_USER", subkey() + "\\Missing", RegistryView::kDefault));
}

TEST_F(Win32RegistryTest, EmptyElementsOfTheSubkeySeparateNothing) {
  makeSubkey(L"Inner");
  const struct {
    const char* subkey;
    const char* normalized;
  } cases[] = {
      {"", ""},     {"a", "a"},     {"a\\b", "a\\b"}, {"\\a\\\\b\\", "a\\b"},
      {"\\\\", ""}, {"a/b", "a/b"},  // "/" is part of a name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subkey);
    EXPECT_EQ(normalizedSubkey(c.subkey), c.normalized);
  }
  // Adds a leading, a doubled and a trailing backslash to a real path; the key is found only if
  // lookups drop the empty elements as normalizedSubkey does.
  EXPECT_TRUE(registryKeyExists("HKEY_CURRENT_USER", "\\" + subkey() + "\\\\Inner\\",
                                RegistryView::kDefault));
}

TEST_F(Win32RegistryTest, RootsAreNamedExactly) {
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                           "HKEY_USERS", "HKEY_CURRENT_CONFIG"}) {
    SCOPED_TRACE(root);
    // An empty subkey stands for the root itself.
    EXPECT_TRUE(registryKeyExists(root, "", RegistryView::kDefault));
  }
  // With the value in place under the real root, only the root's name can make the reads below
  // fail.
  setText(L"Name", L"x");
  // Windows ignores case in key names, but root names are compared exactly here, and the short
  // form HKCU is not accepted either.
  for (const char* root : {"HKEY_NOWHERE", "hkey_current_user", "HKCU", ""}) {
    SCOPED_TRACE(root);
    RegistryValue value = untouched();
    EXPECT_EQ(readRegistryValue(root, subkey(), "Name", RegistryView::kDefault,
                                RegistryValueType::kString, &value, kRegistryQueryBufferBytes)
                  .kind(),
              ErrorKind::kInvalidArgument);
    // The answer is a plain bool, so an unknown root looks the same as a missing key.
    EXPECT_FALSE(registryKeyExists(root, subkey(), RegistryView::kDefault));
    EXPECT_EQ(value.text, "untouched");
  }
}

// A name cut short at a zero byte would name another key or value.
TEST_F(Win32RegistryTest, NamesThatAreNoRegistryNamesAreRefused) {
  setText(L"Name", L"x");
  makeSubkey(L"Inner");
  const Reader reader(subkey());
  RegistryValue value = untouched();
  // The length 10 keeps the zero and "Other" in the name. Cut at the zero it would be "Name",
  // which exists, and the read would wrongly succeed; the subkey with "Inner" below works the same
  // way.
  EXPECT_EQ(reader.text(std::string("Name\0Other", 10), &value).kind(),
            ErrorKind::kInvalidArgument);
  // The byte FF occurs in no valid UTF-8, so the name cannot be converted to UTF-16.
  EXPECT_EQ(reader.text("Name\xff", &value).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(Reader(subkey() + std::string("\\Inner\0Other", 12)).text("Name", &value).kind(),
            ErrorKind::kInvalidArgument);
  // C3 starts a two-byte sequence that is never finished here.
  EXPECT_FALSE(registryKeyExists("HKEY_CURRENT_USER", subkey() + "\\\xc3", RegistryView::kDefault));
  EXPECT_EQ(value.text, "untouched");
}

// HKEY_CURRENT_USER\Software is one key in both views, so every view reads it (a 32-bit
// system, as wine's prefix here, has one view only).
TEST_F(Win32RegistryTest, EveryViewReadsTheUsersSoftwareKey) {
  setText(L"Name", L"shared");
  for (const RegistryView view :
       {RegistryView::kDefault, RegistryView::k64Bit, RegistryView::k64BitElse32Bit}) {
    SCOPED_TRACE(static_cast<int>(view));
    RegistryValue value;
    ASSERT_TRUE(Reader(subkey()).text("Name", &value, kRegistryQueryBufferBytes, view));
    EXPECT_EQ(value.text, "shared");
    EXPECT_TRUE(registryKeyExists("HKEY_CURRENT_USER", subkey(), view));
    // The view that tries 64-bit and then 32-bit must also end in "not there" when neither has the
    // key.
    EXPECT_FALSE(registryKeyExists("HKEY_CURRENT_USER", subkey() + "\\Missing", view));
  }
}

}  // namespace
}  // namespace platform::win32
