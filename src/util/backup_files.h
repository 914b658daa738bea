#pragma once
// Moving a file or folder aside to its backup name ("<path>_bkp") and back. Report to the
// process logger with the tag "Utilities".
#include "brumeutils/strings.h"

constexpr char kBackupSuffix[] = "_bkp";

// Moves what is at |path| to |path| (final separators cut) + "_bkp", replacing an older
// backup file, and stores that name in |backupPath|. True also when nothing is at |path|;
// |backupPath| is then left untouched. A move refused with access denied is retried once
// after utilGrantAdministratorsFullControl.
bool utilCreateBackupFile(const String& path, String& backupPath);
// Renames |backupPath| back to |homePath|. A file at |homePath| (the remains of what the
// backup was made for) is replaced; a bare name is cleared with utilDeleteFile first.
bool utilRestoreBackupFile(const String& backupPath, const String& homePath);
