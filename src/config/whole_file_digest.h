#pragma once
// The digest of the whole-file form of the configuration signature: SHA-256 over every
// byte of the file, then the number of bytes as 8 bytes big-endian, so that neither a
// changed byte anywhere nor a file cut or grown gives the signed digest. The file is read
// once, front to back, in pieces of a fixed size: a file of any size costs the same memory.
// The publisher's signing tool and the check share this code.
#include <cstdint>

#include "brumeutils/strings.h"

namespace prefs {

// The size of each read.
constexpr uint64_t kWholeFileReadBytes = 1024 * 1024;

// Digests the file at |path| (links followed; a regular file only). On success sets
// *digest (32 bytes) and *fileSize (the bytes read) and returns true; false when the file
// cannot be opened or read, or is empty.
bool digestWholeFile(const String& path, String* digest, uint64_t* fileSize);

}  // namespace prefs
