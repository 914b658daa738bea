#include "prefs/damaged_copies.h"

#include "brumeutils/log_levels.h"
#include "brumeutils/string_utils.h"
#include "platform/env.h"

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

std::optional<NativeString> keepDamagedCopy(const NativeString& path, HeldLines& lines) {
  platform::Env& env = platform::env();
  for (int number = 1; number <= kMostCopies; ++number) {
    const NativeString aside = copyName(path, number);
    const String asideUtf8 = brume::toUtf8(aside);
    if (env.pathInfo(asideUtf8).type != platform::PathType::kMissing) continue;
    if (!env.copyFile(brume::toUtf8(path), asideUtf8)) break;
    return aside;
  }
  lines.host(brume::kLogError, kKeepDamagedFailed, path.c_str());
  return std::nullopt;
}

}  // namespace prefs
