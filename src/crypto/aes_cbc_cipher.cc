/*
 * Runs one AES-CBC encryption or decryption per round: reset(), then the text and the key, then
 * encrypt() or decrypt(). A refused input or a library exception goes through fail(), which sets a
 * flag that stays until the next reset(). Both operations return the error text in the place of a
 * result, so a caller must ask failed() before using what it got.
 */
#include "crypto/aes_cbc_cipher.h"

#include <cryptopp/filters.h>

#include <exception>
#include <utility>

#include "crypto/hex_text.h"

namespace {

constexpr const char* kNoPlainText = "No valid Plain String Length";
constexpr const char* kNoCipherText = "No valid Encrypted String Length";
constexpr const char* kBadKeyLength = "No valid Key Length";
constexpr const char* kNeedKeyAndText = "You need to set key and/or plain text";
constexpr size_t kKeyLengthUnit = 8;
constexpr size_t kIvLength = 16;

const CryptoPP::byte* bytesOf(const String& text) {
  return reinterpret_cast<const CryptoPP::byte*>(text.data());
}

}  // namespace

AesCbcCipher::AesCbcCipher(char ivCharacter) : ivCharacter_(ivCharacter) {}

// The one place that clears failed_ and encryptDone_, so it must come before each new operation.
// The mode objects need no clearing: each operation gives them key and IV again.
void AesCbcCipher::reset() {
  failed_ = false;
  encryptDone_ = false;
  outputIsRaw_ = 0;
  inputIsRaw_ = 1;
  key_.clear();
  // Given back, not only emptied: a value's texts may be many megabytes.
  String().swap(plainText_);
  String().swap(cipherText_);
  cipherView_ = std::string_view();
  iv_.clear();
  errorText_.clear();
}

void AesCbcCipher::fail(const String& text) {
  failed_ = true;
  errorText_ = text;
}

void AesCbcCipher::setPlainText(String text) {
  if (text.empty()) return fail(kNoPlainText);
  plainText_ = std::move(text);
}

void AesCbcCipher::setCipherText(String text) {
  if (text.empty()) return fail(kNoCipherText);
  cipherText_ = std::move(text);
}

void AesCbcCipher::setCipherTextView(std::string_view text) {
  if (text.empty()) return fail(kNoCipherText);
  String().swap(cipherText_);
  cipherView_ = text;
}

void AesCbcCipher::setKey(const String& key) {
  // This is only a coarse test: 20 bytes fail here, while 40 bytes pass and are refused later by
  // SetKeyWithIV(), which takes 16, 24 or 32 for AES and throws otherwise.
  if (key.empty() || key.size() % kKeyLengthUnit != 0) return fail(kBadKeyLength);
  key_ = key;
}

// Both directions build the IV from the same character, as the first block decrypts correctly only
// with the IV it was encrypted with.
void AesCbcCipher::buildIv() {
  iv_.clear();
  for (size_t i = 0; i < kIvLength; ++i) iv_.push_back(ivCharacter_);
}

String AesCbcCipher::encrypt() {
  if (failed_) return errorText_;
  if (key_.empty() || plainText_.empty()) {
    fail(kNeedKeyAndText);
    return errorText_;
  }
  if (encryptDone_) return cipherText_;
  buildIv();
  try {
    encryption_.SetKeyWithIV(bytesOf(key_), key_.size(), bytesOf(iv_), iv_.size());
    String cipherText;
    cipherText.reserve(plainText_.size() + kIvLength);  // PKCS#7 adds at most one block
    CryptoPP::StringSource source(plainText_, true,
                                  new CryptoPP::StreamTransformationFilter(
                                      encryption_, new CryptoPP::StringSink(cipherText)));
    String().swap(plainText_);  // no longer needed: given back before the hex text is made
    // Hex doubles the size: a 5-byte text is padded to 16 cipher bytes and leaves as 32
    // characters.
    cipherText_ = outputIsRaw_ == 0 ? hexEncodeUpper(cipherText) : std::move(cipherText);
  } catch (const std::exception& e) {  // CryptoPP::Exception, or an allocation failure
    fail(e.what());
    return errorText_;
  }
  encryptDone_ = true;
  return cipherText_;
}

String AesCbcCipher::decrypt() {
  if (failed_) return errorText_;
  // A view that was set takes precedence over the owned text.
  const std::string_view given = cipherView_.empty() ? std::string_view(cipherText_) : cipherView_;
  if (key_.empty() || given.empty()) {
    fail(kNeedKeyAndText);
    return errorText_;
  }
  if (inputIsRaw_ == 0) {
    // The argument may point into cipherText_ itself. The decoded string is complete before it is
    // assigned, but from here on the view must not be read.
    cipherText_ = hexDecodeUpper(given);  // the hex text given back
  } else if (!cipherView_.empty()) {
    cipherText_.assign(given.data(), given.size());
  }
  cipherView_ = std::string_view();
  buildIv();
  try {
    decryption_.SetKeyWithIV(bytesOf(key_), key_.size(), bytesOf(iv_), decryption_.IVSize());
    String plainText;
    // Padding takes at least one byte, so the plain text is shorter than the cipher text: 32 bytes
    // hold 16 to 31.
    plainText.reserve(cipherText_.size());
    // The filter throws when the length is not a multiple of 16 or the padding is wrong, as a
    // wrong key usually makes it; the handler below turns that into a failure.
    CryptoPP::StringSource source(
        cipherText_, true,
        new CryptoPP::StreamTransformationFilter(decryption_, new CryptoPP::StringSink(plainText)));
    String().swap(cipherText_);  // no longer needed
    if (outputIsRaw_ == 0) return hexEncodeUpper(plainText);
    return plainText;
  } catch (const std::exception& e) {  // CryptoPP::Exception, or an allocation failure
    fail(e.what());
    return errorText_;
  }
}
