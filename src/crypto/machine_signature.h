#pragma once
// GenerateMachineSignature: a 32-character text that identifies the computer from its
// network adapter, main board, BIOS and processor. The vault derives a key from it, so
// the composition is fixed to the character (docs/platform.md says where each fact comes
// from on Linux).
//
//   offset 0  "8000"                  (the kind of a hardware signature)
//          4  8 chars of B(MAC text)
//         12  4 chars of B(adapter ID text)
//         16  4 chars of B(main board serial)
//         20  8 chars of B(BIOS serial)
//         28  4 chars of B(processor name)
//         32  zero byte
// with B(t) = base64 of md5WordSwapped(t). When the machine facts cannot be read at all,
// the signature is "F000" and 28 random decimal digits instead.
//
// Called from the vault's key generation, which is serialised.
#include <cstddef>

#include "brumeutils/strings.h"

constexpr size_t kMachineSignatureLength = 32;
// The first four characters of each kind of signature.
constexpr const char* kHardwareSignatureKind = "8000";
constexpr const char* kRandomSignatureKind = "F000";
constexpr size_t kMachineSignatureBufferSize = kMachineSignatureLength + 1;

// Fills |buffer| (kMachineSignatureBufferSize bytes) with the signature and its zero
// byte. Never fails: returns true.
bool GenerateMachineSignature(char* buffer);

// True for the random kind: a signature that the next process will not give again.
bool isRandomMachineSignature(const String& signature);

// B(t): standard base64 of md5WordSwapped(t) (24 characters).
String signatureFieldText(const String& text);
