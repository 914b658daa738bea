#include "vault/db/ksd_decryption.h"

#include <utility>

#include "brumeutils/utf.h"

bool ksd_isStoredText(const String& plain) {
  return plain.find('\0') == String::npos && brume::isWellFormedUtf8(plain);
}

CryptResult ksd_decryptStoredText(CryptEngine& engine, const String& cipher, String& plain) {
  String result;
  const CryptResult code = engine.decrypt(cipher, result);
  if (code != kCryptSuccess) return code;
  if (!ksd_isStoredText(result)) return kCryptErrDecrypt;
  plain = std::move(result);
  return kCryptSuccess;
}
