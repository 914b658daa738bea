/*
 * Hashes a file piece by piece, then its length, and sets the outputs only on success.
 */
#include "config/whole_file_digest.h"

#include <cryptopp/sha.h>

#include <memory>

#include "platform/env.h"

namespace prefs {

bool digestWholeFile(const String& path, String* digest, uint64_t* fileSize) {
  std::unique_ptr<platform::RandomAccessFile> file;
  if (!platform::env().openRandomAccess(path, &file).isOk()) return false;
  // Every byte, in order, up to the end the reads meet; the length is of what was read.
  CryptoPP::SHA256 hash;
  uint64_t length = 0;
  String piece;
  for (;;) {
    // The offset is the count of bytes hashed so far, so a short read leaves no gap: the next read
    // starts where it stopped.
    if (!file->read(length, static_cast<size_t>(kWholeFileReadBytes), &piece).isOk()) {
      return false;
    }
    if (piece.empty()) break;
    hash.Update(reinterpret_cast<const CryptoPP::byte*>(piece.data()), piece.size());
    length += piece.size();
  }
  if (length == 0) return false;
  CryptoPP::byte lengthBytes[8];
  // The most significant byte goes first: 1048577 bytes (0x100001) give 00 00 00 00 00 10 00 01.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<CryptoPP::byte>(length >> (56 - 8 * i));
  hash.Update(lengthBytes, sizeof lengthBytes);
  String result(CryptoPP::SHA256::DIGESTSIZE, '\0');
  hash.Final(reinterpret_cast<CryptoPP::byte*>(&result[0]));
  *digest = std::move(result);
  *fileSize = length;
  return true;
}

}  // namespace prefs
