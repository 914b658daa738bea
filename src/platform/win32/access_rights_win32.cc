// What a look at an item tells about who may use it, in the bits access_modes_win32.h
// describes.
#include "platform/win32/access_modes_win32.h"

namespace platform {
namespace {

constexpr uint32_t kPermissionBits = 0777;
constexpr uint32_t kGroupAndOtherBits = 0077;
constexpr uint32_t kWriteBits = 0222;
constexpr uint32_t kOwnerOnlyFileMode = 0600;
constexpr uint32_t kOwnerOnlyFolderMode = 0700;
constexpr uint32_t kSharedFileMode = 0644;
constexpr uint32_t kSharedFolderMode = 0755;

uint32_t ownerOnlyModeFor(PathType type) {
  return type == PathType::kDirectory ? kOwnerOnlyFolderMode : kOwnerOnlyFileMode;
}

}  // namespace

namespace win32 {

uint32_t accessModeOf(PathType type, bool othersMayUse, bool readOnly) {
  const bool folder = type == PathType::kDirectory;
  uint32_t mode =
      othersMayUse ? (folder ? kSharedFolderMode : kSharedFileMode) : ownerOnlyModeFor(type);
  if (readOnly) mode &= ~kWriteBits;
  return mode;
}

}  // namespace win32

bool openToOthers(const PathInfo& info) { return (info.mode & kGroupAndOtherBits) != 0; }

bool hasOwnerOnlyRights(const PathInfo& info) {
  return (info.mode & kPermissionBits) == ownerOnlyModeFor(info.type);
}

}  // namespace platform
