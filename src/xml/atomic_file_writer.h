#pragma once
// Replaces a file's content without ever leaving a half-written file: the bytes go to a
// temporary file in the same folder (temporary_files.h), which is made with the permission
// bits of the file it replaces, synced, closed, and renamed over the target; then the
// folder is synced, so that once the call succeeds the new content is what the disk holds
// after a crash. On a failure before the rename the temporary file is removed and the
// target is left as it was. All file access goes through platform::env().
#include "brumeutils/strings.h"
#include "platform/env.h"

namespace brume {
namespace xml_detail {

// |path| is UTF-8. A symbolic link at |path| is written through (its target is replaced);
// a read-only target is refused with kAccessDenied, as the platform's save refuses it.
// A failed folder sync fails the call although the new content is already in place.
platform::Status writeFileAtomically(const String& path, const String& bytes);

}  // namespace xml_detail
}  // namespace brume
