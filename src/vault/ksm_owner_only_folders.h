#pragma once
// The folders of the vault ("Varnell" and "Varnell/Brume" below an application-data
// folder) are for their user alone. New ones are made owner-only; one found with rights for
// other users (made by an older version, or by hand) is narrowed to its owner's, with a log
// line, the first time a process meets it.
#include "brumeutils/strings.h"

// |vaultFolder| is vaultFolderIn(<application-data folder>). Only folders that are
// folders (not links), this user's and named "Brume" and "Varnell" are touched.
void ksm_keepVaultFoldersOwnerOnly(const String& vaultFolder);

// For tests only: forgets which folders were looked at, as a new process would.
void ksm_forgetCheckedVaultFoldersForTesting();
