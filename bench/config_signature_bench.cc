// The configuration signature check, in its two forms. The sampled form reads only a
// sample of a large file: 4096-byte blocks at a stride that grows with the file (102400
// bytes below 10 MiB, 1024000 below 100 MiB, 10240000 beyond), so its reading stays
// bounded as the file grows. The whole-file form reads every byte once, in 1 MiB pieces:
// its cost grows with the file, and the benchmark gives its read and digest throughput.
// Every file read goes through a counting Env; the counters say how many bytes of the
// configuration file one check read next to the size of the sample it needs.
#include <benchmark/benchmark.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "brumeutils/string_utils.h"
#include "config/config_signature.h"
#include "config/config_signing_key.h"
#include "config/file_sample.h"
#include "config/signature_check.h"
#include "config/whole_file_digest.h"
#include "support/bench_sandbox.h"
#include "support/counting_env.h"

namespace {

constexpr int64_t kMiB = 1048576;
using Signer = CryptoPP::RSASS<CryptoPP::PSSR, CryptoPP::SHA1>::Signer;

// One publisher key for the whole run, 3072 bits with exponent 17 as the signing tool
// makes them.
struct PublisherKey {
  CryptoPP::RSA::PrivateKey privateKey;
  prefs::ConfigSigningKey publicKey;
  bool ok = false;
};

const PublisherKey& publisherKey() {
  static const PublisherKey* const key = [] {
    auto* made = new PublisherKey();
    try {
      CryptoPP::AutoSeededRandomPool rng;
      made->privateKey.GenerateRandomWithKeySize(rng, 3072);  // exponent 17 is the default
      CryptoPP::RSA::PublicKey publicKey(made->privateKey);
      String der;
      CryptoPP::StringSink sink(der);
      publicKey.Save(sink);
      made->ok = prefs::decodeConfigSigningKeyDer(der, &made->publicKey);
    } catch (const CryptoPP::Exception&) {
      made->ok = false;
    }
    return made;
  }();
  return *key;
}

// Writes |size| bytes of text lines to |path|. False on failure.
bool writeConfigFile(const std::string& path, int64_t size) {
  if (!bench::BenchSandbox::makeDirectories(path.substr(0, path.rfind('/')))) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  String chunk;
  for (int line = 0; chunk.size() < 65536; ++line) {
    chunk += "<Setting name=\"option" + std::to_string(line) + "\" value=\"on\"/>\n";
  }
  for (int64_t left = size; left > 0 && out;) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  return static_cast<bool>(out);
}

// Signs the digest of |path| in |form| and writes the signature document beside it.
bool signConfigFile(const std::string& path, prefs::SignatureForm form) {
  prefs::SignatureCheckRequest request;
  request.sourceKind = form == prefs::SignatureForm::kWholeFile ? prefs::kSourceWholeFileSha256
                                                                : prefs::kSourceFileMd5;
  request.filePath = brume::toNative(path);
  String digest;
  uint64_t fileSize = 0;
  if (prefs::computeSourceDigest(request, &digest, &fileSize) != prefs::kSignatureValid) {
    return false;
  }
  String signature;
  String base64;
  try {
    CryptoPP::AutoSeededRandomPool rng;
    Signer signer(publisherKey().privateKey);
    signature.resize(signer.MaxSignatureLength());
    signature.resize(signer.SignMessageWithRecovery(
        rng, reinterpret_cast<const CryptoPP::byte*>(digest.data()), digest.size(), nullptr, 0,
        reinterpret_cast<CryptoPP::byte*>(&signature[0])));
    CryptoPP::StringSource(signature, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), false));
  } catch (const CryptoPP::Exception&) {
    return false;
  }
  const String document = prefs::signatureDocumentText(fileSize, base64, form);
  const std::string sigPath = brume::toUtf8(prefs::signaturePathFor(brume::toNative(path)));
  return bench::BenchSandbox::writeFile(sigPath, document);
}

// The configuration file of |size| bytes signed in |form|, made on first use; "" on
// failure.
std::string signedConfigOfSize(int64_t size,
                               prefs::SignatureForm form = prefs::SignatureForm::kSampled) {
  static std::map<std::pair<int64_t, prefs::SignatureForm>, std::string> made;
  auto found = made.find({size, form});
  if (found != made.end()) return found->second;
  std::string path;
  bench::BenchSandbox* sandbox = bench::BenchSandbox::current();
  if (sandbox != nullptr && publisherKey().ok) {
    const std::string folder = form == prefs::SignatureForm::kWholeFile ? "whole-" : "config-";
    path = sandbox->path("sysroot/opt/" + folder + std::to_string(size) + "/TavConfig.xml");
    if (!writeConfigFile(path, size) || !signConfigFile(path, form)) path.clear();
  }
  made[{size, form}] = path;
  return path;
}

// Per-check counters: what was read of the configuration file, what the sample needs.
void reportReads(benchmark::State& state, const bench::CountingEnv& env, int64_t size) {
  using benchmark::Counter;
  const prefs::SampleLayout layout = prefs::sampleLayoutForSize(static_cast<uint64_t>(size));
  const double iterations = static_cast<double>(state.iterations());
  const double bytesRead = static_cast<double>(env.watched.bytes.load()) / iterations;
  auto bytes = [](double value) {
    return Counter(value, Counter::kDefaults, Counter::OneK::kIs1024);
  };
  state.counters["file_bytes"] = bytes(static_cast<double>(size));
  state.counters["sample_bytes"] = bytes(static_cast<double>(layout.blocks * layout.blockSize));
  state.counters["reads"] = static_cast<double>(env.watched.calls.load()) / iterations;
  state.counters["bytes_read"] = bytes(bytesRead);
  state.counters["read_fraction"] = bytesRead / static_cast<double>(size);
  // The signature document's read included.
  state.counters["all_bytes_read"] = bytes(static_cast<double>(env.all.bytes.load()) / iterations);
}

// The check of a signed file of |state|'s size (MiB) in |form|, once per iteration, with
// the reads it made; the whole-file form also reports its throughput.
void benchSignatureCheck(benchmark::State& state, prefs::SignatureForm form) {
  const int64_t size = state.range(0) * kMiB;
  const std::string path = signedConfigOfSize(size, form);
  if (path.empty()) {
    state.SkipWithError("cannot make or sign the configuration file");
    return;
  }
  const NativeString nativePath = brume::toNative(path);
  const prefs::ConfigSigningKey& key = publisherKey().publicKey;
  const int status = prefs::checkConfigSignatureWithKey(nativePath, &key);
  if (status != prefs::kSignatureValid) {
    state.SkipWithError(
        ("the signed file does not check: status " + std::to_string(status)).c_str());
    return;
  }
  bench::CountingEnv env(path);
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs::checkConfigSignatureWithKey(nativePath, &key));
  }
  if (form == prefs::SignatureForm::kWholeFile) {
    state.SetBytesProcessed(state.iterations() * size);
  }
  reportReads(state, env, size);
}

void BM_ConfigSignatureCheck(benchmark::State& state) {
  benchSignatureCheck(state, prefs::SignatureForm::kSampled);
}
BENCHMARK(BM_ConfigSignatureCheck)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ConfigFileSample(benchmark::State& state) {
  const int64_t size = state.range(0) * kMiB;
  const std::string path = signedConfigOfSize(size);
  if (path.empty()) {
    state.SkipWithError("cannot make the configuration file");
    return;
  }
  bench::CountingEnv env(path);
  for (auto _ : state) {
    String sample;
    uint64_t fileSize = 0;
    if (!prefs::readFileSample(path, &sample, &fileSize)) {
      state.SkipWithError("readFileSample failed");
      return;
    }
    benchmark::DoNotOptimize(sample.data());
  }
  reportReads(state, env, size);
}
BENCHMARK(BM_ConfigFileSample)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The whole-file form: every byte read once and digested. bytes_per_second is the
// throughput of the whole check (reading, SHA-256, RSA recovery).
void BM_ConfigSignatureCheckWholeFile(benchmark::State& state) {
  benchSignatureCheck(state, prefs::SignatureForm::kWholeFile);
}
BENCHMARK(BM_ConfigSignatureCheckWholeFile)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// The whole-file digest alone: reading and SHA-256, without the signature document and
// the RSA recovery.
void BM_ConfigWholeFileDigest(benchmark::State& state) {
  const int64_t size = state.range(0) * kMiB;
  const std::string path = signedConfigOfSize(size, prefs::SignatureForm::kWholeFile);
  if (path.empty()) {
    state.SkipWithError("cannot make the configuration file");
    return;
  }
  bench::CountingEnv env(path);
  for (auto _ : state) {
    String digest;
    uint64_t fileSize = 0;
    if (!prefs::digestWholeFile(path, &digest, &fileSize)) {
      state.SkipWithError("digestWholeFile failed");
      return;
    }
    benchmark::DoNotOptimize(digest.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  reportReads(state, env, size);
}
BENCHMARK(BM_ConfigWholeFileDigest)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
