#pragma once
// HashWorker: the crypt engine's SHA-256 worker. Not thread-safe.
#include <cryptopp/sha.h>

#include "brumeutils/strings.h"

class HashWorker {
 public:
  // Clears the flag and the texts and restarts the hash.
  void reset();
  // Refuses an empty text.
  void setPlainText(const String& text);
  // The digest of the plain text (64 upper-case hex digits unless |digestIsRaw|), or
  // |errorText| on failure.
  String digest();

  bool failed() const { return failed_; }
  const String& errorText() const { return errorText_; }

 private:
  bool storePlainText(const String& text);

  bool failed_ = false;
  String plainText_;
  String result_;
  String errorText_;
  int digestIsRaw_ = 0;
  CryptoPP::SHA256 hash_;
};
