#pragma once
// Where the vault database file lives, and its move to the roaming profile.
//
// The file is "ksm.db" in the local application-data folder under "Varnell/Brume". With
// per-user identity switched on it lives at the same place under the roaming folder, and
// the local path becomes a symbolic link to it. Logs go to the process logger with the
// tag "KSM". docs/vault-location.md tells the whole story.
#include "brumeutils/strings.h"
#include "platform/env.h"

// True when per-user identity is on: the registry value "Enabled" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Varnell\Identity\UserSpecificIdentity reads exactly "1".
// A missing key or value means off.
bool ksm_readUserIdentitySwitch();

// The path a vault session must open, in *location (UTF-8): the real file, never a link
// to it. With |userIdentityEnabled| the file is first moved to the roaming profile; a
// move that fails leaves the file where it was and the local path is used. A backup left
// at "ksm.db_bkp" by an interrupted move is put back first, switch on or off. Runs under
// vaultKeyLock() and the cross-process lock of the local vault folder. False (with its
// log lines, *location untouched) when the local folder is unknown, when the local path
// is a link the vault's move did not make, and when only the backup is left while the
// lock is held elsewhere: no vault is to be opened then, and nothing is created.
// |lookedAt|, when given, receives what the last look at *location found (links not
// followed) when that look was at the file itself; it is left as it is otherwise.
bool ksm_computeLocation(bool userIdentityEnabled, String* location,
                         platform::PathInfo* lookedAt = nullptr);

// The path ksm_computeLocation would give now, without moving, restoring, locking or
// creating anything (for read-only inspection): the target when the local path is a link;
// with the switch on, the roaming path when the local path is absent or a roaming file
// exists; the backup when only the backup holds the values; else the local path. False
// when the local folder is unknown.
bool ksm_locationWithoutMigration(bool userIdentityEnabled, String* location);

// What a move to the roaming profile came to.
enum class KsmMigration {
  // The path to use is in |newPath|: the roaming path once the roaming file is the one to
  // use; else the local path as it is (roaming and local are one folder, nothing needed
  // moving, or this process found before that it may not make links).
  kDone,
  kNotReady,  // the roaming place cannot be made ready
  kUndone,    // the move failed and everything it did was undone
};

// Moves the file at |localPath| to the roaming profile and leaves a symbolic link in its
// place. |newPath| is set to |localPath| first and replaced by the roaming path once the
// roaming file is the one to use.
// REQUIRES: vaultKeyLock() and the location lock held (ksm_computeLocation takes both).
KsmMigration ksm_migrateToRoaming(const NativeString& localPath, NativeString& newPath);

// For tests only: forgets that this process could not make links, as a new process would.
void ksm_forgetRefusedLinksForTesting();
