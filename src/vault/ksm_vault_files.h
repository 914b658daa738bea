#pragma once
// The names around the vault database file and small questions about them, shared by the
// location rules and the move to the roaming profile. Paths are UTF-8, in the platform's
// form (platform/path.h).
#include <cstdint>

#include "brumeutils/strings.h"

// Below an application-data folder: the maker's folder, the product's, the file.
constexpr char kMakerFolderName[] = "Varnell";
constexpr char kVaultFolderName[] = "Brume";
constexpr char kVaultFileName[] = "ksm.db";
// Folders and files the vault makes are for its user alone (platform::Access::kOwnerOnly,
// Env::makeOwnerOnly).

// |appDataFolder| joined with "Varnell" and "Brume".
String vaultFolderIn(const String& appDataFolder);
// vaultFolderIn(|appDataFolder|) joined with "ksm.db".
String vaultPathIn(const String& appDataFolder);
// The folder of |path| (the root for a file at the root; "" when |path| has no folder).
String folderOf(const String& path);
// |path| + "_bkp", the name utilCreateBackupFile moves a file to.
String backupPathOf(const String& path);

// True when something, a dangling link too, is at |path| (links not followed).
bool somethingAt(const String& path);
bool isSymlink(const String& path);
// The file the vault at |path| is, in *file: |path| itself when it is no link; the target
// of the link the vault's own move makes (a file "ksm.db" of this user in a folder
// "Varnell/Brume", or no file yet). Any other link is refused: false, with a line naming
// the link, and nothing behind it is ever opened, deleted or replaced.
bool vaultFileAt(const String& path, String* file);

// The file |path| stands for: the link's target when |path| is a symbolic link (resolved
// fully when it exists; taken from the link's text, beside the link when relative, when it
// does not), else |path| itself.
String realVaultFile(const String& path);
