#pragma once
// The jobs of tavconfig-sign. Each prints what it did to |out|, its errors to |err|,
// and returns the process's exit code (0 done / valid, 1 failed / not valid).
#include <ostream>
#include <string>

#include "config/config_signature.h"

namespace tavconfig_sign {

enum class KeygenOutput {
  kReport,       // the files written and the setting under its heading
  kSettingOnly,  // the setting's text alone, on one line
};

// Makes a 3072-bit RSA key pair with public exponent 17 and writes the private key
// (PKCS #8) and the public key (SubjectPublicKeyInfo), both DER. Prints the Base64 text of
// the public key, the form of the "ConfigSigningKey" setting. When that cannot be written
// to |out|, both files are removed again.
int keygen(const std::string& privatePath, const std::string& publicPath, KeygenOutput output,
           std::ostream& out, std::ostream& err);

// Prints the "ConfigSigningKey" setting of the public key file |publicPath| on one line.
int setting(const std::string& publicPath, std::ostream& out, std::ostream& err);

// Signs the digest of |configPath| in |form| (the whole file, or the sample the older
// checkers know) and writes the signature document beside it (the configuration's path
// with "sig" in place of its last three characters).
int sign(const std::string& privatePath, const std::string& configPath, prefs::SignatureForm form,
         std::ostream& out, std::ostream& err);

// Runs the extension's own check of |configPath| against the public key and prints its
// status.
int verify(const std::string& publicPath, const std::string& configPath, std::ostream& out,
           std::ostream& err);

}  // namespace tavconfig_sign
