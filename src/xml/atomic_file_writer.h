#pragma once
// Replaces a file's content without ever leaving a half-written file: the bytes go to a
// temporary file in the same folder ("<name>.tmp-<pid>-<counter>"), which is synced,
// closed, given the permission bits of the file it replaces, and renamed over the target.
// On failure the temporary file is removed and the target is left as it was. All file
// access goes through platform::env().
#include "brumeutils/strings.h"
#include "platform/env.h"

namespace brume {
namespace xml_detail {

// |path| is UTF-8. A symbolic link at |path| is written through (its target is replaced);
// a read-only target is refused with kAccessDenied, as the platform's save refuses it.
platform::Status writeFileAtomically(const String& path, const String& bytes);

}  // namespace xml_detail
}  // namespace brume
