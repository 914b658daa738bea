#pragma once
// Writing a file atomically and durably, over the process-wide Env (env()), for every
// layer that replaces a whole file. The bytes go to a temporary file in the same folder
// (temporary_files.h), made with the permission bits of the file it replaces (or, asked
// for, the owner's alone whatever that file had), synced,
// closed and renamed over the target; then the folder is synced, so that once the call
// succeeds the new content is what the disk holds after a crash. On a failure before the
// rename the temporary file is removed and the target is left as it was. Temporary files
// that writers which died left beside the target are removed first.
#include <string>

#include "platform/env.h"

namespace platform {

// Replaces the content of |path| (UTF-8) with |bytes|. A symbolic link at |path| is
// written through (its target is replaced); a read-only target is refused with
// kAccessDenied, a folder with kIsADirectory. A failed folder sync fails the call although
// the new content is already in place. With |access| Access::kOwnerOnly the new file is
// the owner's alone from its making (so a file that was open to others is no longer
// after the write); with Access::kUsual it has the rights of the file it replaces. Any
// thread; writers of the same target must be kept apart by their caller (the documents'
// lock).
Status writeFileAtomically(const std::string& path, const std::string& bytes,
                           Access access = Access::kUsual);

}  // namespace platform
