#include "prefs/damaged_copies.h"

#include "brumeutils/log_levels.h"
#include "brumeutils/string_utils.h"
#include "platform/directory_handle.h"
#include "platform/env.h"
#include "platform/path.h"

namespace prefs {
namespace {

constexpr char16_t kDamagedSuffix[] = u".damaged";
// Far more damaged copies than a document ever meets; beyond, the write fails.
constexpr int kMostCopies = 1000;

constexpr char16_t kKeepDamagedFailed[] =
    u"Could not keep damaged preference document %s aside; it is not replaced";

NativeString copyName(const NativeString& path, int number) {
  NativeString name = path + kDamagedSuffix;
  if (number > 1) name += u"-" + brume::toNative(std::to_string(number));
  return name;
}

}  // namespace

// The copy is made in the document's own folder, held open, as a new file that is the
// owner's alone from its making: a name already taken (also by a link) is skipped, never
// written through.
std::optional<NativeString> keepDamagedCopy(const NativeString& path, HeldLines& lines) {
  const String utf8 = brume::toUtf8(path);
  const String name = platform::fileName(utf8);
  std::unique_ptr<platform::DirectoryHandle> folder;
  if (platform::env().openDirectory(platform::parentFolder(utf8), &folder)) {
    for (int number = 1; number <= kMostCopies; ++number) {
      const NativeString aside = copyName(path, number);
      const platform::Status status = folder->copyFile(
          name, platform::fileName(brume::toUtf8(aside)), platform::Access::kOwnerOnly);
      if (status) return aside;
      if (status.kind() != platform::ErrorKind::kAlreadyExists) break;
    }
  }
  lines.host(brume::kLogError, kKeepDamagedFailed, path.c_str());
  return std::nullopt;
}

}  // namespace prefs
