#include "crypto/machine_signature.h"

#include <cstdint>
#include <cstring>

#include "crypto/md5_word_swapped.h"
#include "crypto/network_adapter_identity.h"
#include "platform/env.h"
#include "util/base64.h"

namespace {

constexpr const char* kEmptyFact = "empty";
constexpr const char* kBoardSerialField = "board_serial";
constexpr const char* kBiosSerialField = "product_serial";
constexpr size_t kMaxFactLength = 255;  // what the management query's buffer holds
constexpr size_t kKindLength = 4;

// The first |count| characters of B(|text|).
String field(const String& text, size_t count) { return signatureFieldText(text).substr(0, count); }

// A main board or BIOS serial; an empty one or a single blank is "empty".
String serialFact(platform::Env& env, const char* name) {
  String serial;
  env.readDmiField(name, &serial);  // unreadable reads as empty
  serial = serial.substr(0, kMaxFactLength);
  if (serial.empty() || serial == " ") return kEmptyFact;
  return serial;
}

// The processor name without its leading blanks, or "empty".
String processorFact(platform::Env& env) {
  String brand;
  env.processorBrandString(&brand);
  brand = brand.substr(0, kMaxFactLength);
  const size_t start = brand.find_first_not_of(' ');
  if (start == String::npos) return kEmptyFact;
  return brand.substr(start);
}

// Draws of 0 in a row after which the system's source counts as broken.
constexpr int kMaxZeroDraws = 16;

// A positive random number (a draw of 0 is redrawn). A source that only ever gives 0
// (getrandom refused) must not hang the key generation: the clock then stands in,
// stirred so that successive draws differ.
uint32_t positiveRandom(platform::Env& env, uint64_t* fallback) {
  for (int draw = 0; draw < kMaxZeroDraws; ++draw) {
    uint32_t value = 0;
    env.randomBytes(&value, sizeof value);
    value &= 0x7FFFFFFF;
    if (value != 0) return value;
  }
  uint32_t value = 0;
  while (value == 0) {
    *fallback = *fallback * 6364136223846793005ull + 1442695040888963407ull;  // LCG step
    value = static_cast<uint32_t>(*fallback >> 33) & 0x7FFFFFFF;
  }
  return value;
}

// "F000" and 28 decimal digits, each random number giving its digits lowest first.
void writeRandomSignature(platform::Env& env, char* buffer) {
  std::memcpy(buffer, kRandomSignatureKind, kKindLength);
  uint64_t fallback = static_cast<uint64_t>(env.nowMicros());
  uint32_t number = 0;
  for (size_t i = kKindLength; i < kMachineSignatureLength; ++i) {
    if (number == 0) number = positiveRandom(env, &fallback);
    buffer[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  buffer[kMachineSignatureLength] = '\0';
}

}  // namespace

bool isRandomMachineSignature(const String& signature) {
  return signature.compare(0, kKindLength, kRandomSignatureKind) == 0;
}

String signatureFieldText(const String& text) {
  const String digest = md5WordSwapped(text);
  String encoded;
  utilEncodeDataInBase64(reinterpret_cast<const uint8_t*>(digest.data()), digest.size(), encoded);
  return encoded;
}

bool GenerateMachineSignature(char* buffer) {
  platform::Env& env = platform::env();
  // 1. No machine facts at all: a random signature of its own kind.
  if (!env.machineFactsAvailable()) {
    writeRandomSignature(env, buffer);
    return true;
  }
  // 2. The hardware signature, field by field.
  const AdapterIdentity adapter = readAdapterIdentity(env);
  String signature = kHardwareSignatureKind;
  signature += field(adapter.macText, 8);
  signature += field(adapter.idText, 4);
  signature += field(serialFact(env, kBoardSerialField), 4);
  signature += field(serialFact(env, kBiosSerialField), 8);
  signature += field(processorFact(env), 4);
  signature.resize(kMachineSignatureLength, '=');  // only if base64 refused: never overread
  std::memcpy(buffer, signature.data(), kMachineSignatureLength);
  buffer[kMachineSignatureLength] = '\0';
  return true;
}
