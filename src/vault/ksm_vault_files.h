#pragma once
// The names around the vault database file and small questions about them, shared by the
// location rules and the move to the roaming profile. Paths are UTF-8 with "/".
#include <cstdint>

#include "brumeutils/strings.h"

// Below an application-data folder.
constexpr char kVaultSubfolder[] = "/Varnell/Brume";
constexpr char kVaultFileName[] = "/ksm.db";
// Folders and files the vault makes are for its user alone.
constexpr uint32_t kOwnerOnlyFolderMode = 0700;
constexpr uint32_t kOwnerOnlyFileMode = 0600;

// |appDataFolder| + "/Varnell/Brume".
String vaultFolderIn(const String& appDataFolder);
// |appDataFolder| + "/Varnell/Brume/ksm.db".
String vaultPathIn(const String& appDataFolder);
// Everything before the last "/" ("/" for a file at the root).
String folderOf(const String& path);
// |path| + "_bkp", the name utilCreateBackupFile moves a file to.
String backupPathOf(const String& path);

// True when something, a dangling link too, is at |path| (links not followed).
bool somethingAt(const String& path);
bool isSymlink(const String& path);
// The file |path| stands for: the link's target when |path| is a symbolic link (resolved
// fully when it exists; taken from the link's text, beside the link when relative, when it
// does not), else |path| itself.
String realVaultFile(const String& path);
