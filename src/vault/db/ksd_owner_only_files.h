#pragma once
// The vault's values are only as safe as its file: the file, its journal (SQLite gives it
// the file's permissions) and the folders the vault makes for it are the owner's alone,
// whatever the umask.
#include "brumeutils/strings.h"
#include "platform/env.h"

// Makes |folder| and every missing folder above it, each new one owner-only; folders
// already there are left as they are. True when |folder| is a folder afterwards.
bool ksd_createOwnerOnlyFolders(const String& folder);

// Creates an empty file at |path| (an empty file is an empty database) readable and
// writable by the owner only from the call that creates it (never made and then
// restricted), and never through a link. True also when something is already there (the
// open that follows looks at it).
bool ksd_createOwnerOnlyFile(const String& path);

// Takes other users' rights away from the vault file at |path|, whose information is
// |info|, when it is this user's and has any (its owner's rights stay as they are).
void ksd_keepFileOwnerOnly(const String& path, const platform::PathInfo& info);
