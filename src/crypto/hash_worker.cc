#include "crypto/hash_worker.h"

#include <exception>

#include "crypto/hex_text.h"

namespace {

constexpr const char* kNoPlainText = "No plain text specified";
constexpr const char* kPlainTextAssignFailed = "Error during plain text assign";

}  // namespace

void HashWorker::reset() {
  failed_ = false;
  plainText_.clear();
  result_.clear();
  errorText_.clear();
  hash_.Restart();
}

bool HashWorker::storePlainText(const String& text) {
  if (text.empty()) {
    failed_ = true;
    errorText_ = kNoPlainText;
    return false;
  }
  plainText_ = text;
  return true;
}

// The assignment reports in its own words, over the store's.
void HashWorker::setPlainText(const String& text) {
  if (!storePlainText(text)) errorText_ = kPlainTextAssignFailed;
}

String HashWorker::digest() {
  if (failed_) return errorText_;
  try {
    String raw(CryptoPP::SHA256::DIGESTSIZE, '\0');
    hash_.Update(reinterpret_cast<const CryptoPP::byte*>(plainText_.data()), plainText_.size());
    hash_.Final(reinterpret_cast<CryptoPP::byte*>(&raw[0]));
    result_ = digestIsRaw_ == 0 ? hexEncodeUpper(raw) : raw;
  } catch (const std::exception& e) {  // CryptoPP::Exception, or an allocation failure
    failed_ = true;
    errorText_ = e.what();
    return errorText_;
  }
  return result_;
}
