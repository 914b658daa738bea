#pragma once
// FileUtils::deleteFile of the in-house utility library, with the Windows attribute word
// that its messages (and those of the utilities group) print. Reports to the utility log
// sink with class name "FileUtils".
#include <cstdint>

#include "brumeutils/strings.h"
#include "platform/env.h"

namespace brume {

// Windows attribute bits as the messages print them.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;

// The attribute word Windows would report for |info|: read-only when no write bit is set,
// directory, reparse point for a symbolic link, NORMAL for a plain file.
uint32_t fileAttributesOf(const platform::PathInfo& info);

// Deletes the file (or symbolic link) at |path|. True when nothing remains there: also
// when nothing was there. A deletion refused with access denied on a read-only file is
// retried once after the read-only attribute is cleared.
bool fileUtilsDeleteFile(const NativeString& path);

}  // namespace brume
