// The crypt engine: AES-CBC encryption and decryption of a stored value (a short one and
// a 4 KiB one, the hex text included) and the key derivation that every vault key goes
// through.
#include <benchmark/benchmark.h>

#include "crypto/crypt_engine.h"
#include "crypto/crypt_result.h"
#include "crypto/hex_text.h"

namespace {

// A 32-byte engine key (AES-256), as the vault's derived keys are.
const String kEngineKey = "Vq3xT9rLm2Kp8Zs4Wd7Yc1Hb6Nf0Jg5E";
// A 32-character identity text, the shape of a machine signature.
constexpr char16_t kIdentityText[] = u"QzR4bXk5TnYyWjhLcDNtVWdGaEJ3ZA==";

// |size| printable bytes: the engine reads a value up to its first zero byte.
String valueOfSize(size_t size) {
  String value(size, '\0');
  for (size_t i = 0; i < size; ++i) value[i] = static_cast<char>('A' + i % 26);
  return value;
}

// True when |engine| is ready and a round trip of |plain| gives it back.
bool roundTrips(CryptEngine& engine, const String& plain, String* cipherText) {
  String back;
  return engine.encrypt(plain, *cipherText) == kCryptSuccess &&
         engine.decrypt(*cipherText, back) == kCryptSuccess && back == plain;
}

void BM_CryptEncrypt(benchmark::State& state) {
  CryptEngine engine(kEngineKey);
  const String plain = valueOfSize(static_cast<size_t>(state.range(0)));
  String cipherText;
  if (!engine.initialise(kEngineKey) || !roundTrips(engine, plain, &cipherText)) {
    state.SkipWithError("the engine does not round-trip a value");
    return;
  }
  for (auto _ : state) {
    String out;
    benchmark::DoNotOptimize(engine.encrypt(plain, out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["hex_chars"] = static_cast<double>(cipherText.size());
}
BENCHMARK(BM_CryptEncrypt)->Arg(64)->Arg(4096);

void BM_CryptDecrypt(benchmark::State& state) {
  CryptEngine engine(kEngineKey);
  const String plain = valueOfSize(static_cast<size_t>(state.range(0)));
  String cipherText;
  if (!engine.initialise(kEngineKey) || !roundTrips(engine, plain, &cipherText)) {
    state.SkipWithError("the engine does not round-trip a value");
    return;
  }
  for (auto _ : state) {
    String out;
    benchmark::DoNotOptimize(engine.decrypt(cipherText, out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CryptDecrypt)->Arg(64)->Arg(4096);

void BM_CryptGenerateUserKey(benchmark::State& state) {
  CryptEngine engine;
  String key;
  if (!engine.generateUserKey(kIdentityText, key) || key.size() != 32) {
    state.SkipWithError("generateUserKey gave no 32-byte key (no user name?)");
    return;
  }
  for (auto _ : state) {
    String out;
    benchmark::DoNotOptimize(engine.generateUserKey(kIdentityText, out));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CryptGenerateUserKey);

void BM_CryptHashString(benchmark::State& state) {
  CryptEngine engine(kEngineKey);
  const String input = valueOfSize(64);
  for (auto _ : state) {
    String out;
    benchmark::DoNotOptimize(engine.getHashStringForType(0, input, out));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CryptHashString);

}  // namespace

namespace {

// The hex text of a large stored value: 1 MiB of bytes each way.
void BM_HexEncode(benchmark::State& state) {
  const String bytes(static_cast<size_t>(state.range(0)), '\xa7');
  for (auto _ : state) benchmark::DoNotOptimize(hexEncodeUpper(bytes));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HexEncode)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_HexDecode(benchmark::State& state) {
  const String text = hexEncodeUpper(String(static_cast<size_t>(state.range(0)), '\xa7'));
  for (auto _ : state) benchmark::DoNotOptimize(hexDecodeUpper(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HexDecode)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
