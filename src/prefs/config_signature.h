#pragma once
// The configuration check: "TavConfig.xml" is reported only when its signature document
// (the same path ending in "sig" in place of its last three characters) holds the
// signature of its sample under the configured signing key.
#include "brumeutils/strings.h"
#include "prefs/config_signing_key.h"

namespace prefs {

// The signature document's path for |configPath|.
NativeString signaturePathFor(const NativeString& configPath);

// Runs the check and returns its status (SignatureStatus; 0 when the configuration is the
// signed one). An empty path or an unreadable signature document counts as missing input.
// Failures are logged through the host callback.
int checkConfigSignature(const NativeString& configPath);

// The same check against |key| in place of the configured key (null: no key).
int checkConfigSignatureWithKey(const NativeString& configPath, const ConfigSigningKey* key);

// True exactly when checkConfigSignature() gives 0.
bool verifyConfigSignature(const NativeString& configPath);

}  // namespace prefs
