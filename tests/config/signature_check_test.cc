// Configuration signature check: the sampling table, the engine's status codes, and the
// check of a configuration file against the configured key.
#include "config/signature_check.h"

#include <gtest/gtest.h>

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include <algorithm>
#include <cstdio>

#include "config/config_signature.h"
#include "config/config_signing_key.h"
#include "config/file_sample.h"
#include "config/whole_file_digest.h"
#include "config_test_support.h"
#include "platform/env_wrapper.h"
#include "platform/fault_injection_env.h"
#include "signing_test_support.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"
#include "xml/xml_parser.h"

namespace configtest {
namespace {

using namespace prefs;

// One row of the sampling table: a file size and the layout expected for it.
struct LayoutCase {
  uint64_t size;
  uint64_t blocks, blockSize, stride;
};

// The rows sit on both sides of 1 MiB, 10 MiB and 100 MiB, where the stride grows tenfold. Below 1
// MiB the file is a single block of its own size with stride 0. From there on the count is size /
// stride + 1: 1048576 / 102400 is 10, so 11 blocks, and 10485759 / 102400 is 102, so 103.
TEST(SampleLayoutTest, FollowsTheSamplingTable) {
  const LayoutCase cases[] = {
      {1, 1, 1, 0},
      {1048575, 1, 1048575, 0},
      {1048576, 11, 4096, 102400},
      {10485759, 103, 4096, 102400},
      {10485760, 11, 4096, 1024000},
      {104857599, 103, 4096, 1024000},
      {104857600, 11, 4096, 10240000},
      {5000000000ULL, 489, 4096, 10240000},
  };
  for (const LayoutCase& c : cases) {
    const SampleLayout layout = sampleLayoutForSize(c.size);
    // The size is streamed into each message because the loop runs all rows in one test and a bare
    // mismatch would not tell which row failed.
    EXPECT_EQ(layout.blocks, c.blocks) << c.size;
    EXPECT_EQ(layout.blockSize, c.blockSize) << c.size;
    EXPECT_EQ(layout.stride, c.stride) << c.size;
  }
}

// Builds content in which sample blocks differ from each other. i * 131 alone repeats every 256
// bytes, so all blocks starting at a multiple of 4096 would be equal; i / 4096 shifts each block
// by its index. At stride 102400 neighbouring sample blocks differ by 25 in every byte, so a block
// read from the wrong offset shows.
std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return bytes;
}

// The sample as the table defines it, built independently of the reader.
std::string expectedSample(const std::string& file, uint64_t blocks, uint64_t stride) {
  std::string sample;
  for (uint64_t i = 0; i < blocks; ++i) {
    // substr cuts a block that crosses the end of the file, but throws when the start lies beyond
    // it, hence the test before the call. The resize then fills the missing part with zeros.
    std::string block = i * stride < file.size() ? file.substr(i * stride, 4096) : "";
    block.resize(4096, '\0');
    sample += block;
  }
  return sample;
}

class FileSampleTest : public testsupport::SandboxTest {};

// For 1126500 bytes the count is 1126500 / 102400 + 1 = 12. The last block starts at 1126400, so
// it holds 100 file bytes and 3996 zeros. With 1048576 bytes the last block ends at 1028096,
// inside the file, and nothing is filled.
TEST_F(FileSampleTest, SamplesBlocksAtTheStrideAndZeroFillsPastTheEnd) {
  struct Case {
    size_t size;
    uint64_t blocks;
  };
  // Exactly 1 MiB: 11 blocks at 0, 102400, ..., 1024000. The second size ends 100 bytes
  // into its last block.
  for (const Case& c : {Case{1048576, 11}, Case{102400 * 11 + 100, 12}}) {
    const std::string file = patterned(c.size);
    sandbox().writeFile("big.xml", file);
    std::string sample;
    uint64_t size = 0;
    ASSERT_TRUE(readFileSample(sandbox().path("big.xml"), &sample, &size));
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(sample.size(), c.blocks * 4096);
    // Compared inside EXPECT_TRUE so that a failure prints the file size and not two strings of
    // some 45 KB.
    EXPECT_TRUE(sample == expectedSample(file, c.blocks, 102400)) << c.size;
  }
}

// Counts the bytes that files opened for random access return.
class ReadCountingEnv : public platform::EnvWrapper {
  using Status = platform::Status;

 public:
  ReadCountingEnv() : EnvWrapper(&testsupport::baseEnv()) {}
  // Wraps each opened file so that its reads are counted here. When the open fails, the caller's
  // pointer is left alone and the status is passed on.
  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<platform::RandomAccessFile>* file) override {
    std::unique_ptr<platform::RandomAccessFile> opened;
    Status status = EnvWrapper::openRandomAccess(path, &opened);
    if (status) *file = std::make_unique<CountingFile>(this, std::move(opened));
    return status;
  }
  // Whole-file reads go into the same byte total; a reader that loaded the file in one call
  // instead of sampling it would therefore be noticed too.
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes) override {
    Status status = EnvWrapper::readFile(path, data, maxBytes);
    if (status) bytesRead += data->size();
    return status;
  }
  // Bytes really delivered by successful calls, from both ways of reading.
  uint64_t bytesRead = 0;
  uint64_t reads = 0;        // of files opened for random access
  uint64_t largestRead = 0;  // the most bytes one of them asked for

 private:
  class CountingFile : public platform::RandomAccessFile {
   public:
    // Owns the real file but only borrows the environment, which must outlive every file opened
    // through it.
    CountingFile(ReadCountingEnv* env, std::unique_ptr<platform::RandomAccessFile> target)
        : env_(env), target_(std::move(target)) {}
    Status read(uint64_t offset, size_t length, std::string* data) override {
      Status status = target_->read(offset, length, data);
      if (status) env_->bytesRead += data->size();
      // Failed reads and the empty read at the end of a file count as well. largestRead takes the
      // length asked for, not the length delivered, because the request is what bounds the buffer.
      ++env_->reads;
      env_->largestRead = std::max<uint64_t>(env_->largestRead, length);
      return status;
    }

   private:
    ReadCountingEnv* env_;
    std::unique_ptr<platform::RandomAccessFile> target_;
  };
};

// 12582912 / 1024000 + 1 gives 13 blocks, 53248 bytes in all. The last one starts at 12288000 and
// ends before the end of the file, so no zero fill is involved and the bytes read must equal the
// sample size exactly.
TEST_F(FileSampleTest, ALargeFileCostsOnlyItsSampleBlocks) {
  const size_t size = 12 * 1048576;  // 12 MiB: one block per 1000 KB
  sandbox().writeFile("large.xml", patterned(size));
  ReadCountingEnv counting;
  // The reader takes no environment argument, so the counter has to be put in place globally. It
  // is declared first and thus destroyed after the override.
  platform::ScopedEnvOverride use(&counting);
  std::string sample;
  uint64_t fileSize = 0;
  ASSERT_TRUE(readFileSample(sandbox().path("large.xml"), &sample, &fileSize));
  const uint64_t blocks = size / 1024000 + 1;
  EXPECT_EQ(sample.size(), blocks * 4096);
  EXPECT_EQ(counting.bytesRead, blocks * 4096);
}

// The whole-file digest reads every byte once, front to back, in pieces of a bounded size,
// and digests the bytes and their count.
TEST_F(FileSampleTest, TheWholeFileIsReadOnceInBoundedPieces) {
  // Two full pieces and a rest of 100 bytes: the reads return the full size twice, then 100, then
  // nothing.
  const size_t size = 2 * kWholeFileReadBytes + 100;
  const std::string file = patterned(size);
  sandbox().writeFile("large.xml", file);
  ReadCountingEnv counting;
  platform::ScopedEnvOverride use(&counting);
  std::string digest;
  uint64_t fileSize = 0;
  ASSERT_TRUE(digestWholeFile(sandbox().path("large.xml"), &digest, &fileSize));
  EXPECT_EQ(fileSize, size);
  // The expected digest comes from the test helper, which hashes the whole string at once, so a
  // piece lost, repeated or taken out of order would change the result.
  EXPECT_TRUE(digest == wholeFileDigestOf(file));
  EXPECT_EQ(counting.bytesRead, size);
  EXPECT_EQ(counting.reads, 4u);  // three pieces, then the end
  EXPECT_EQ(counting.largestRead, kWholeFileReadBytes);
  // The length is part of what is digested: a file one zero byte longer differs.
  sandbox().writeFile("longer.xml", file + std::string(1, '\0'));
  std::string longer;
  ASSERT_TRUE(digestWholeFile(sandbox().path("longer.xml"), &longer, &fileSize));
  EXPECT_FALSE(longer == digest);
}

// Empty and missing files give no digest, and neither does a file whose reading breaks off.
TEST_F(FileSampleTest, TheWholeFileDigestRefusesWhatItCannotRead) {
  sandbox().writeFile("empty.xml", "");
  sandbox().writeFile("small.xml", "<config/>");
  std::string digest;
  uint64_t size = 0;
  EXPECT_FALSE(digestWholeFile(sandbox().path("empty.xml"), &digest, &size));
  EXPECT_FALSE(digestWholeFile(sandbox().path("missing.xml"), &digest, &size));
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  // The second read is the one after the nine bytes of the small file have arrived. An error there
  // must not pass for the end of the file, or a partly read file would get a digest. The fault
  // strikes once, so the same call succeeds afterwards.
  fault.failNth(platform::FaultInjectionEnv::Op::kReadFile, 2, platform::ErrorKind::kIoError);
  EXPECT_FALSE(digestWholeFile(sandbox().path("small.xml"), &digest, &size));
  EXPECT_TRUE(digestWholeFile(sandbox().path("small.xml"), &digest, &size));
}

// A link to an endless device is no file to read to its end.
TEST_F(FileSampleTest, TheWholeFileDigestNeverReadsAnEndlessDevice) {
  testsupport::putInPlace(sandbox().path("zero.xml"), testsupport::NotAFile::kZeroLink);
  std::string digest;
  uint64_t size = 0;
  EXPECT_FALSE(digestWholeFile(sandbox().path("zero.xml"), &digest, &size));
}

// Below 1 MiB the sample is the file's own bytes without zero fill: nine bytes here, not 4096.
TEST_F(FileSampleTest, ASmallFileIsSampledWholeAndAnEmptyOneRefused) {
  sandbox().writeFile("small.xml", "<config/>");
  sandbox().writeFile("empty.xml", "");
  std::string sample;
  uint64_t size = 0;
  ASSERT_TRUE(readFileSample(sandbox().path("small.xml"), &sample, &size));
  EXPECT_EQ(sample, "<config/>");
  EXPECT_FALSE(readFileSample(sandbox().path("empty.xml"), &sample, &size));
  EXPECT_FALSE(readFileSample(sandbox().path("missing.xml"), &sample, &size));
  EXPECT_FALSE(readFileSample(sandbox().path(""), &sample, &size));  // a folder
}

// Runs the engine on a request filled in by hand, without a signature document or a key setting.
// SetUp leaves a request that passes, and each test spoils one thing in it, so the status can be
// traced to that change.
class SignatureCheckTest : public testsupport::SandboxTest {
 protected:
  void SetUp() override {
    sandbox().writeFile("TavConfig.xml", content_);
    request_.sourceKind = kSourceFileMd5;
    request_.filePath = N(sandbox().path("TavConfig.xml"));
    request_.expectedSize = static_cast<int64_t>(content_.size());
    useKey(testPublisher());
    // The content is far below 1 MiB, so its sample is the whole file and the MD5 of the content
    // is the digest the engine computes.
    request_.signatureText = signWithRecovery(testPublisher(), md5Of(content_));
  }
  // The request borrows the key bytes through raw pointers, so the publisher must outlive it. The
  // two shared publishers do, being static objects; a temporary one would leave the pointers
  // dangling.
  void useKey(const TestPublisher& publisher) {
    request_.modulus = publisher.key.modulus.data();
    request_.modulusLength = static_cast<int32_t>(publisher.key.modulus.size());
    request_.exponent = publisher.key.exponent.data();
    request_.exponentLength = static_cast<int32_t>(publisher.key.exponent.size());
  }

  const std::string content_ = "<TavConfig><server>x</server></TavConfig>";
  SignatureCheckRequest request_;
};

// The baseline for the tests below: if this one fails, their statuses say little.
TEST_F(SignatureCheckTest, ASignedFileIsValid) {
  EXPECT_EQ(runSignatureCheck(request_), kSignatureValid);
}

TEST_F(SignatureCheckTest, TextSourcesUseTheirOwnDigest) {
  // A copy still carries the file path and the key; the source kind decides that the text is
  // digested instead of the file.
  SignatureCheckRequest text = request_;
  text.sourceText = "some text";
  text.expectedSize = 9;
  text.sourceKind = kSourceTextMd5;
  text.signatureText = signWithRecovery(testPublisher(), md5Of("some text"));
  EXPECT_EQ(runSignatureCheck(text), kSignatureValid);
  // The signature still recovers its 16 bytes under this key, so the outcome is a digest mismatch
  // and not a bad encoding: recovery and comparison are separate steps with separate statuses.
  text.sourceKind = kSourceTextSha256;  // the signed MD5 is not the SHA-256
  EXPECT_EQ(runSignatureCheck(text), kSignatureDigestMismatch);
}

// Each row changes a passing request, or the file behind it, in one respect and names the status
// that must result.
TEST_F(SignatureCheckTest, EachFailureHasItsStatus) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; they get the request
    // and the sandbox as arguments.
    void (*change)(SignatureCheckRequest&, testsupport::Sandbox&);
    int status;
  };
  // Static so that a lambda without captures may name it, and so that the pointer stored in the
  // request stays good.
  static const uint8_t kTinyModulus[] = {0x0f};
  const Case cases[] = {
      {"no modulus", [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.modulus = nullptr; },
       kSignatureMissingInput},
      {"no exponent", [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.exponentLength = 0; },
       kSignatureMissingInput},
      {"size 0", [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.expectedSize = 0; },
       kSignatureMissingInput},
      {"no signature",
       [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.signatureText.clear(); },
       kSignatureMissingInput},
      {"short signature",
       [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.signatureText = "AAAA"; },
       kSignatureBadEncoding},
      {"not a signature",
       [](SignatureCheckRequest& r, testsupport::Sandbox&) {
         // Swaps one character for another of the Base64 alphabet. The text still decodes to the
         // same length, so the failure comes from recovering the message and not from reading the
         // text.
         r.signatureText[10] = r.signatureText[10] == 'A' ? 'B' : 'A';
       },
       kSignatureBadEncoding},
      {"missing file",
       [](SignatureCheckRequest& r, testsupport::Sandbox& s) {
         r.filePath = N(s.path("nothing.xml"));
       },
       kSignatureFileError},
      {"empty file",
       [](SignatureCheckRequest& r, testsupport::Sandbox& s) {
         // The expected size is still that of the original content, yet the answer is a file
         // error: an empty file is refused before sizes are compared.
         s.writeFile("empty.xml", "");
         r.filePath = N(s.path("empty.xml"));
       },
       kSignatureFileError},
      {"link to an endless device",
       [](SignatureCheckRequest& r, testsupport::Sandbox& s) {
         testsupport::putInPlace(s.path("zero.xml"), testsupport::NotAFile::kZeroLink);
         r.filePath = N(s.path("zero.xml"));
       },
       kSignatureFileError},
      {"other size", [](SignatureCheckRequest& r, testsupport::Sandbox&) { r.expectedSize += 1; },
       kSignatureSizeMismatch},
      {"changed content",
       [](SignatureCheckRequest&, testsupport::Sandbox& s) {
         // The new content has the same 41 bytes as the old one, so the size check passes and the
         // digest decides.
         s.writeFile("TavConfig.xml", "<TavConfig><server>y</server></TavConfig>");
       },
       kSignatureDigestMismatch},
      {"key the library refuses",
       [](SignatureCheckRequest& r, testsupport::Sandbox&) {
         // "AQ==" decodes to one byte, the same length as this modulus, so the signature is not
         // turned away as too short and the key reaches the library.
         r.modulus = kTinyModulus;
         r.modulusLength = 1;
         r.signatureText = "AQ==";
       },
       kSignatureLibraryError},
  };
  for (const Case& c : cases) {
    // The copy undoes changes to the request, and writing the file again undoes those on disk.
    // Without both, the row with changed content would spoil the rows after it.
    SignatureCheckRequest request = request_;
    sandbox().writeFile("TavConfig.xml", content_);
    c.change(request, sandbox());
    EXPECT_EQ(runSignatureCheck(request), c.status) << c.what;
  }
}

// The other key also has 2048 bits, so the signature has the right length. What fails is
// recovering a message with it, hence a bad encoding and not a digest mismatch.
TEST_F(SignatureCheckTest, AnotherKeyDoesNotRecoverTheDigest) {
  useKey(otherPublisher());
  EXPECT_EQ(runSignatureCheck(request_), kSignatureBadEncoding);
}

// File, size and signature are all good here, so the failing read is the only cause left. It must
// not turn into a digest of partial data.
TEST_F(SignatureCheckTest, AFailingReadIsAFileError) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.failAlways(platform::FaultInjectionEnv::Op::kReadFile, platform::ErrorKind::kIoError);
  EXPECT_EQ(runSignatureCheck(request_), kSignatureFileError);
}

TEST(SigningKeyTest, DecodesTheSettingTextAndRefusesAnythingElse) {
  const TestPublisher& publisher = testPublisher();
  ConfigSigningKey key;
  ASSERT_TRUE(decodeConfigSigningKey(publisher.publicBase64, &key));
  // 2048 bits are 256 bytes; the sign byte that DER puts before a modulus with its top bit set is
  // not counted.
  EXPECT_EQ(key.modulus.size(), 256u);
  EXPECT_EQ(key.exponent, std::vector<uint8_t>{17});
  // "AAAA" is good Base64 but decodes to three zero bytes, which are no key structure. The last
  // text is a complete key with four more characters behind it: the whole setting has to be the
  // key.
  for (const std::string& bad : {std::string(), std::string("not base64 !"), std::string("AAAA"),
                                 publisher.publicBase64 + "AAAA"}) {
    EXPECT_FALSE(decodeConfigSigningKey(bad, &key)) << bad;
  }
  // The private key is not a public key.
  EXPECT_FALSE(decodeConfigSigningKeyDer(publisher.privateDer, &key));
}

// A key below 2048 bits verifies signatures anyone can forge: it is no key at all.
TEST(SigningKeyTest, KeysBelow2048BitsAreRefused) {
  CryptoPP::AutoSeededRandomPool rng;
  // 2047 bits also fill 256 bytes, so a limit on the byte length would let that key through; the
  // bits have to be counted.
  for (const unsigned int bits : {512u, 1024u, 2047u, 2048u}) {
    CryptoPP::InvertibleRSAFunction privateKey;
    privateKey.Initialize(rng, bits, CryptoPP::Integer(17));
    std::string der;
    CryptoPP::StringSink sink(der);
    // Only the public half is encoded, as the decoder would refuse a private key for its structure
    // and the size would never be looked at.
    CryptoPP::RSA::PublicKey(privateKey).DEREncode(sink);
    ConfigSigningKey key;
    EXPECT_EQ(decodeConfigSigningKeyDer(der, &key), bits >= 2048) << bits;
  }
}

// A key of the right size that is no RSA key (the library's check of it fails) decodes to
// no key: the check then answers missing input, never a verdict on the signature.
TEST(SigningKeyTest, KeysTheLibraryFindsInvalidAreRefused) {
  const ConfigSigningKey& good = testPublisher().key;
  const CryptoPP::Integer modulus(good.modulus.data(), good.modulus.size());
  struct Case {
    const char* what;
    CryptoPP::Integer modulus;
    CryptoPP::Integer exponent;
  };
  // Each row breaks one rule and keeps the rest. An RSA modulus is odd, so adding 1 makes it even
  // while it keeps its 2048 bits. Adding 2 gives an exponent that is still odd and wrong only by
  // its size.
  const Case cases[] = {
      {"even modulus", modulus + 1, CryptoPP::Integer(17)},
      {"even exponent", modulus, CryptoPP::Integer(16)},
      {"exponent 1", modulus, CryptoPP::Integer::One()},
      {"exponent above the modulus", modulus, modulus + 2},
  };
  for (const Case& c : cases) {
    CryptoPP::RSA::PublicKey invalid;
    // Initialize stores the numbers without checking them, which is how an invalid key gets into
    // well-formed DER.
    invalid.Initialize(c.modulus, c.exponent);
    std::string der;
    CryptoPP::StringSink sink(der);
    invalid.DEREncode(sink);
    ConfigSigningKey key;
    EXPECT_FALSE(decodeConfigSigningKeyDer(der, &key)) << c.what;

    // The second half sends the same key through the setting and the full check. Each row gets a
    // sandbox of its own, since this is a plain TEST without a fixture.
    testsupport::Sandbox sandbox;
    sandbox.writeFile("TavConfig.xml", "<TavConfig/>");
    sandbox.setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume", "ConfigSigningKey",
                             base64Of(der));
    // "12" is the true length of "<TavConfig/>", but the signature covers the digest of something
    // else. A key that slipped through would lead to some other status than missing input.
    sandbox.writeFile("TavConfig.sig",
                      signatureDocument("12", signWithRecovery(testPublisher(), md5Of("x"))));
    EXPECT_EQ(checkConfigSignature(N(sandbox.path("TavConfig.xml"))), kSignatureMissingInput)
        << c.what;
  }
  // The good key itself passes the same check.
  ConfigSigningKey key;
  EXPECT_TRUE(decodeConfigSigningKeyDer(testPublisher().publicDer, &key));
}

// The cut goes by count and does not look for a dot. A path of fewer than three characters keeps
// them all and gets "sig" appended, so "ab" becomes "absig".
TEST(SignaturePathTest, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(signaturePathFor(u"/opt/TavConfig.xml"), u"/opt/TavConfig.sig");
  EXPECT_EQ(signaturePathFor(u"ab"), u"absig");
}

// The whole check as "GetLocalConfigXmlPath" runs it: files, signature document, setting.
class ConfigSignatureTest : public testsupport::SandboxTest {
 protected:
  // Leaves a configuration, a key setting and a signature document that match, so each test has to
  // disturb only the part it is about.
  void SetUp() override {
    sandbox().writeFile("TavConfig.xml", content_);
    setKey(testPublisher().publicBase64);
    writeSignature(std::to_string(content_.size()),
                   signWithRecovery(testPublisher(), md5Of(content_)));
  }
  void setKey(const std::string& text) {
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume", "ConfigSigningKey",
                               text);
  }
  // Both values go into the document as given, which lets the tests write sizes and signatures
  // that are empty or no numbers.
  void writeSignature(const std::string& size, const std::string& checkSum) {
    sandbox().writeFile("TavConfig.sig", signatureDocument(size, checkSum));
  }
  NativeString config() { return N(sandbox().path("TavConfig.xml")); }
  // The sample of the configuration file as it is now.
  std::string readSample() {
    std::string sample;
    uint64_t size = 0;
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(readFileSample(sandbox().path("TavConfig.xml"), &sample, &size));
    return sample;
  }

  const std::string content_ = "<TavConfig><a>1</a></TavConfig>";
  // A member, so it listens from before SetUp until the test ends.
  HostLogCapture log_;
};

TEST_F(ConfigSignatureTest, ASignedConfigurationPasses) {
  EXPECT_TRUE(verifyConfigSignature(config()));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ConfigSignatureTest, ATamperedConfigurationFailsWithItsStatusLogged) {
  std::string tampered = content_;
  // Index 12 is the "a" of the opening tag. Replacing it keeps the 31 bytes, so the size check
  // passes and the digest gives the verdict.
  tampered[12] = '2';
  sandbox().writeFile("TavConfig.xml", tampered);
  EXPECT_FALSE(verifyConfigSignature(config()));
  EXPECT_TRUE(
      log_.contains(40, "Signature validation failed for TavConfig file! ZEV Return status : 6"));
}

TEST_F(ConfigSignatureTest, FileSizeIsReadWithAnAutomaticBase) {
  char hex[32];
  // The content has 31 bytes, so this writes "0x1f".
  std::snprintf(hex, sizeof hex, "0x%zx", content_.size());
  const std::string checkSum = signWithRecovery(testPublisher(), md5Of(content_));
  writeSignature(hex, checkSum);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureValid);
  // "031" read as octal is 25, not 31: a leading zero changes the number and the size no longer
  // fits.
  writeSignature("0" + std::to_string(content_.size()), checkSum);  // octal
  EXPECT_EQ(checkConfigSignature(config()), kSignatureSizeMismatch);
  writeSignature("", checkSum);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
  // Text without digits ends like size 0 in the engine test: missing input, not a size mismatch.
  writeSignature("many", checkSum);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
  writeSignature(std::to_string(content_.size()), "");
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
}

TEST_F(ConfigSignatureTest, TheKeyIsASetting) {
  struct Case {
    std::string setting;
    int status;
  };
  std::string wrapped = testPublisher().publicBase64;  // already broken into lines
  const Case cases[] = {
      {wrapped, kSignatureValid},
      {"garbage", kSignatureMissingInput},
      {otherPublisher().publicBase64, kSignatureBadEncoding},
  };
  // The setting changes between checks in one process and the answer follows it, so a key
  // remembered from an earlier check would fail here.
  for (const Case& c : cases) {
    setKey(c.setting);
    EXPECT_EQ(checkConfigSignature(config()), c.status) << c.setting;
  }
  sandbox().removeRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume",
                                "ConfigSigningKey");
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
}

// The signature document is small: a FIFO, an endless device, a folder or a large file
// in its place is no document, and the check answers at once.
TEST_F(ConfigSignatureTest, ASignatureDocumentThatIsNotASmallFileFails) {
  using testsupport::NotAFile;
  for (NotAFile what :
       {NotAFile::kFifo, NotAFile::kZeroLink, NotAFile::kFolder, NotAFile::kSparseHuge}) {
    SCOPED_TRACE(static_cast<int>(what));
    log_.clear();
    const std::string path = sandbox().path("TavConfig.sig");
    testsupport::putInPlace(path, what);
    // Starts as valid so that a check that never assigned its result could not pass.
    int status = kSignatureValid;
    // Opening a FIFO for reading normally waits for a writer. The helper runs the check on a path
    // that has none, so a check that waits fails the test.
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(
        path, [&] { status = checkConfigSignatureWithKey(config(), nullptr); }));
    EXPECT_EQ(status, kSignatureMissingInput);
    // Missing input has several causes; the log line ties this one to the document.
    EXPECT_TRUE(log_.contains(30, "Could not initialize TavConfig sig file as XML data"));
    // Frees the name for the next kind, and for the ordinary files written after the loop.
    std::remove(path.c_str());
  }
  // A signature document just over its limit, though otherwise good, is not read.
  const std::string good = signatureDocument(std::to_string(content_.size()),
                                             signWithRecovery(testPublisher(), md5Of(content_)));
  // Spaces after the root element are legal XML, so both padded documents have good content and
  // differ only in length: 65537 bytes are refused, 65536 are still read.
  sandbox().writeFile("TavConfig.sig", good + std::string(64 * 1024 + 1 - good.size(), ' '));
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
  sandbox().writeFile("TavConfig.sig", good + std::string(64 * 1024 - good.size(), ' '));
  EXPECT_EQ(checkConfigSignature(config()), kSignatureValid);
}

// The sampled form leaves most bytes of a large file out of what is signed (a design limit,
// kept for the signatures already out there); the whole-file form covers every byte and
// the length, and a checker that knows only the sampled form refuses it.
TEST_F(ConfigSignatureTest, TheWholeFileFormCoversWhatTheSampleLeavesOut) {
  // 1500023 bytes give 15 sample blocks at stride 102400, so 61440 bytes are sampled and the last
  // block ends at 1437696.
  const std::string file = "<TavConfig>" + std::string(1500000, ' ') + "</TavConfig>";
  sandbox().writeFile("TavConfig.xml", file);
  const std::string size = std::to_string(file.size());
  const std::string sampled = signatureDocumentText(
      file.size(), signWithRecovery(testPublisher(), md5Of(readSample())), SignatureForm::kSampled);
  const std::string whole =
      signatureDocumentText(file.size(), signWithRecovery(testPublisher(), wholeFileDigestOf(file)),
                            SignatureForm::kWholeFile);
  // rfind with position 0 tests for a prefix: the whole-file element follows the size directly,
  // with no CheckSum between them.
  EXPECT_EQ(whole.rfind("<Signature><FileSize>" + size + "</FileSize><WholeFileCheckSum>", 0), 0u);
  sandbox().writeFile("TavConfig.sig", whole);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureValid);

  // A byte between two sample blocks changed: the sampled form does not see it.
  std::string changed = file;
  // Offset 50000 lies between the first block, which ends at 4096, and the second, which starts at
  // 102400.
  changed[50000] = 'X';
  sandbox().writeFile("TavConfig.xml", changed);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureDigestMismatch);
  sandbox().writeFile("TavConfig.sig", sampled);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureValid);

  // The last byte changed (past the last sample block), then one byte added.
  sandbox().writeFile("TavConfig.xml", file.substr(0, file.size() - 1) + " ");
  sandbox().writeFile("TavConfig.sig", whole);
  EXPECT_EQ(checkConfigSignature(config()), kSignatureDigestMismatch);
  // The signed size is compared as well, so an appended byte is reported as a size mismatch and
  // not as a wrong digest.
  sandbox().writeFile("TavConfig.xml", file + " ");
  EXPECT_EQ(checkConfigSignature(config()), kSignatureSizeMismatch);

  // What a checker that knows only the sampled form reads of the whole-file document: no
  // CheckSum, so missing input, never a verdict on another digest.
  brume::XMLParser parser;
  ASSERT_TRUE(parser.initWithXMLString(N(whole)));
  SignatureCheckRequest older;
  older.sourceKind = kSourceFileMd5;
  older.filePath = config();
  older.expectedSize = static_cast<int64_t>(file.size());
  // The document has no such element, so the signature text stays empty.
  parser.stringValueForXQuery(u"/Signature/CheckSum", older.signatureText);
  older.modulus = testPublisher().key.modulus.data();
  older.modulusLength = static_cast<int32_t>(testPublisher().key.modulus.size());
  older.exponent = testPublisher().key.exponent.data();
  older.exponentLength = static_cast<int32_t>(testPublisher().key.exponent.size());
  // Puts the signed content back, so that the absent signature is the only thing wrong. The
  // samples taken below rely on this content too.
  sandbox().writeFile("TavConfig.xml", file);
  EXPECT_EQ(runSignatureCheck(older), kSignatureMissingInput);

  // When a document holds both forms, the whole-file form decides.
  const std::string both =
      "<Signature><FileSize>" + size + "</FileSize><CheckSum>" +
      signWithRecovery(testPublisher(), md5Of(readSample())) + "</CheckSum><WholeFileCheckSum>" +
      signWithRecovery(testPublisher(), md5Of(readSample())) + "</WholeFileCheckSum></Signature>";
  sandbox().writeFile("TavConfig.sig", both);
  // The CheckSum in this document is good and would pass alone. The whole-file element recovers an
  // MD5 that is not the whole-file digest, and the check must not fall back to the other form.
  EXPECT_EQ(checkConfigSignature(config()), kSignatureDigestMismatch);
  // An empty whole-file signature is missing input.
  sandbox().writeFile("TavConfig.sig",
                      signatureDocumentText(file.size(), "", SignatureForm::kWholeFile));
  EXPECT_EQ(checkConfigSignature(config()), kSignatureMissingInput);
}

// An unclosed element and a document of no bytes are both logged as unusable XML and fail the
// check.
TEST_F(ConfigSignatureTest, ASignatureDocumentThatIsNotXmlFails) {
  for (const std::string& bytes : {std::string("<Signature><FileSize>"), std::string()}) {
    log_.clear();
    sandbox().writeFile("TavConfig.sig", bytes);
    EXPECT_FALSE(verifyConfigSignature(config()));
    EXPECT_TRUE(log_.contains(30, "Could not initialize TavConfig sig file as XML data"));
  }
  std::remove(sandbox().path("TavConfig.sig").c_str());
  EXPECT_FALSE(verifyConfigSignature(config()));
  // An empty configuration path is answered with a failure as well.
  EXPECT_FALSE(verifyConfigSignature(u""));
}

}  // namespace
}  // namespace configtest
