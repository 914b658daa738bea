#pragma once
// Path text operations on the platform's separators and root (platform/path.h); the
// examples are in the POSIX form. They touch no file.
#include "brumeutils/strings.h"

// Removes the last element of |path| and the separator before it ("/a/b" → "/a",
// "/a" → "/", "a" → ""); a final separator counts as an element ("/a/b/" → "/a/b").
// Fails, leaving |path| as it is, when it is empty or the root (logs the failure).
bool utilRemoveFileSpec(NativeString& path);
// Cuts every trailing separator of |path| ("/a/b//" → "/a/b", "///" → ""). True.
bool removeDiscriminator(String& path);
// The folder above |path|, final separators not counting ("/a/b/c/" → "/a/b"). False,
// with |path| unchanged, when nothing can be removed; repeated calls walk up to the root.
bool getParentFolder(NativeString& path);
// Appends |element| to |base| with exactly one separator between them. False, with
// |base| unchanged, when either is empty.
bool appendPath(NativeString& base, const NativeString& element);
