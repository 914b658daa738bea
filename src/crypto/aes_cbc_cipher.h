#pragma once
// AesCbcCipher: the crypt engine's worker for AES in CBC mode with PKCS#7 padding. It
// holds the state of one operation; once |failed| is set, every later step only returns
// |errorText|. Nothing of the cryptography library escapes it.
//
// Not thread-safe: one caller at a time.
#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <string_view>

#include "brumeutils/strings.h"

class AesCbcCipher {
 public:
  // |ivCharacter| is repeated 16 times to make the IV.
  explicit AesCbcCipher(char ivCharacter);
  // The library's mode objects point into themselves: never copied.
  AesCbcCipher(const AesCbcCipher&) = delete;
  AesCbcCipher& operator=(const AesCbcCipher&) = delete;

  // Clears the flags and texts: hex output, raw input.
  void reset();
  void setPlainText(String text);  // moved in: a value may be many megabytes
  void setCipherText(String text);
  // The same for a cipher text seen where it lies, not copied (a value's may be many
  // megabytes). REQUIRES: |text| outlives the decrypt() that follows.
  void setCipherTextView(std::string_view text);
  // Refuses a key whose length is 0 or not a multiple of 8.
  void setKey(const String& key);
  // The cipher text (upper-case hex unless |outputIsRaw|), or |errorText| on failure.
  String encrypt();
  // The plain text (upper-case hex unless |outputIsRaw|), or |errorText| on failure.
  // The cipher text is decoded from hex first unless |inputIsRaw|. The plain text is moved
  // out, not copied: the worker keeps none of it.
  String decrypt();

  void setOutputIsRaw(int raw) { outputIsRaw_ = raw; }
  void setInputIsRaw(int raw) { inputIsRaw_ = raw; }
  bool failed() const { return failed_; }
  const String& errorText() const { return errorText_; }

 private:
  void fail(const String& text);
  void buildIv();

  const char ivCharacter_;
  bool failed_ = false;
  String key_;
  String plainText_;
  String cipherText_;
  std::string_view cipherView_;  // the cipher text given as a view; empty when none
  String iv_;
  String errorText_;
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption_;
  CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption_;
  bool encryptDone_ = false;
  int outputIsRaw_ = 0;
  int inputIsRaw_ = 1;
};
