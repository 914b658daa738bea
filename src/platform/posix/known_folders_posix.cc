#include "platform/posix/known_folders_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace platform::posix {
namespace {

constexpr const char* kDefaultTempFolder = "/tmp/";

std::optional<std::string> nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// XDG folders count only when absolute, as the XDG rules say.
std::optional<std::string> absoluteVariable(const char* name) {
  std::optional<std::string> value = nonEmptyVariable(name);
  if (value && value->front() != '/') return std::nullopt;
  return value;
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An absolute folder from |name|, without its final "/", else |fallback|.
std::string folderFromVariable(const char* name, const std::string& fallback) {
  std::optional<std::string> folder = absoluteVariable(name);
  return folder ? withoutTrailingSlashes(std::move(*folder)) : fallback;
}

std::string homeFolder() {
  if (std::optional<std::string> home = nonEmptyVariable("HOME")) {
    return withoutTrailingSlashes(*home);
  }
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return withoutTrailingSlashes(found->pw_dir);
  }
  return "/";
}

// Like the XDG folders, TMPDIR counts only when absolute: a relative one would move with
// the working folder, and the log and its marker files with it. Always with a final "/",
// as GetTempPathW gives it.
std::string tempFolder() {
  std::optional<std::string> folder = absoluteVariable("TMPDIR");
  if (!folder) return kDefaultTempFolder;
  std::string path = *folder;
  if (path.back() != '/') path += '/';
  return path;
}

std::string underSysroot(const char* relative) { return sysrootFolder() + relative; }

std::string folderOf(KnownFolder kind) {
  switch (kind) {
    case KnownFolder::kProgramFiles:
    case KnownFolder::kProgramFilesX86:
      return underSysroot("/opt");
    case KnownFolder::kProgramFilesCommon:
    case KnownFolder::kProgramFilesCommonX86:
      return underSysroot("/opt/common");
    case KnownFolder::kWindows:
      return underSysroot("/usr");
    case KnownFolder::kSystem:
      return underSysroot("/usr/lib");
    case KnownFolder::kSystemX86:
      return underSysroot("/usr/lib32");
    case KnownFolder::kFonts:
      return underSysroot("/usr/share/fonts");
    case KnownFolder::kCommonPrograms:
      return underSysroot("/usr/share/applications");
    case KnownFolder::kCommonAppData:
      return underSysroot("/var/lib");
    case KnownFolder::kCommonDocuments:
      return underSysroot("/srv/Documents");
    case KnownFolder::kProfile:
      return homeFolder();
    case KnownFolder::kDocuments:
      return folderFromVariable("XDG_DOCUMENTS_DIR", homeFolder() + "/Documents");
    case KnownFolder::kDownloads:
      return folderFromVariable("XDG_DOWNLOAD_DIR", homeFolder() + "/Downloads");
    case KnownFolder::kRoamingAppData:
      return folderFromVariable("XDG_CONFIG_HOME", homeFolder() + "/.config");
    case KnownFolder::kLocalAppData:
      return folderFromVariable("XDG_DATA_HOME", homeFolder() + "/.local/share");
    case KnownFolder::kTemp:
      return tempFolder();
  }
  return "";
}

}  // namespace

std::string sysrootFolder() {
  std::optional<std::string> root = nonEmptyVariable("BRUME_SYSROOT");
  if (!root) return "";
  std::string path = withoutTrailingSlashes(*root);
  return path == "/" ? "" : path;
}

Status knownFolderPath(KnownFolder kind, std::string* path) {
  *path = folderOf(kind);
  return Status::ok();
}

}  // namespace platform::posix
