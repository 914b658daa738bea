// tavconfig-sign, the built program: a key pair made with it, a configuration signed with
// it, and the extension's own lookup reporting the signed file and refusing a tampered one.
#include <gtest/gtest.h>

#include <filesystem>

#include "brumeutils/string_utils.h"
#include "config/config_signing_key.h"
#include "prefs/preference_commands.h"
#include "support/sandbox.h"
#include "tool_run.h"

namespace {

using tooltest::ToolRun;

// Runs the built tavconfig-sign program inside a sandbox and compares its files, output and exit
// codes with what the extension's own code makes of them. Control goes two ways: sign() starts the
// program as a separate run, while configPathAnswer() calls the extension's lookup in this
// process. Both see the same sandbox, so a key or signature written by one run is there for the
// next and for the lookup. The lookup needs the public key stored as the ConfigSigningKey setting
// before it can report a signed file.
class TavconfigSignTest : public testsupport::SandboxTest {
 protected:
  ToolRun sign(const std::vector<std::string>& args) {
    return tooltest::runTool(sandbox(), "tavconfig-sign", args);
  }
  std::string configPathAnswer() {
    const prefs::CommandAnswer answer =
        prefs::getLocalConfigXmlPathCommand(u"<tavprefs><appID>app</appID></tavprefs>");
    // A fixed answer, when there is one, takes precedence over the text; the tests compare either
    // as UTF-8.
    return brume::toUtf8(answer.fixedAnswer ? NativeString(answer.fixedAnswer) : answer.text);
  }
};

// The part of keygen's output after the setting's heading: the Base64 text.
std::string settingText(const std::string& keygenOutput) {
  // The marker is eight characters long, counting its newline, hence the 8 added below. The result
  // runs to the end of the output, trailing newline included, and is empty when the heading is
  // missing.
  const size_t heading = keygenOutput.find("Brume):\n");
  return heading == std::string::npos ? std::string() : keygenOutput.substr(heading + 8);
}

TEST_F(TavconfigSignTest, ASignedConfigurationIsReportedAndATamperedOneIsNot) {
  const std::string privateKey = sandbox().path("tmp/signing.der");
  const std::string publicKey = sandbox().path("tmp/signing.pub.der");
  // The folder the lookup searches, placed under the sandbox's sysroot. The configuration and its
  // TavConfig.sig both have to be here for configPathAnswer() to report the path.
  const std::string folder = "sysroot/opt/Varnell/Varnell Quillane";
  const std::string config = sandbox().path(folder + "/TavConfig.xml");
  sandbox().writeFile(folder + "/TavConfig.xml", "<TavConfig><server>a</server></TavConfig>");

  ToolRun keygen = sign({"keygen", "--private", privateKey, "--public", publicKey});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
  // Masking with perms::all keeps just the nine read, write and execute bits, so this demands
  // exactly 0600: nobody but the owner may read the private key.
  EXPECT_EQ(std::filesystem::status(privateKey).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A second keygen never replaces the keys.
  const std::string firstKey = sandbox().readFile("tmp/signing.der");
  // The refusal must leave the old bytes in place, because a replaced private key would no longer
  // match the public key already printed for the setting.
  EXPECT_EQ(sign({"keygen", "--private", privateKey, "--public", publicKey}).exitCode, 1);
  EXPECT_EQ(sandbox().readFile("tmp/signing.der"), firstKey);
  const std::string setting = settingText(keygen.out);
  ASSERT_FALSE(setting.empty()) << keygen.out;
  // A 3072-bit key with public exponent 17; the printed text is the public key file's.
  prefs::ConfigSigningKey fromFile;
  prefs::ConfigSigningKey fromSetting;
  ASSERT_TRUE(
      prefs::decodeConfigSigningKeyDer(sandbox().readFile("tmp/signing.pub.der"), &fromFile));
  ASSERT_TRUE(prefs::decodeConfigSigningKey(setting, &fromSetting));
  // 384 bytes times 8 is 3072 bits, so the modulus is held without a leading zero byte.
  EXPECT_EQ(fromFile.modulus.size(), 384u);
  // The braces make a one-element vector holding 17, not seventeen zeros.
  EXPECT_EQ(fromFile.exponent, std::vector<uint8_t>{17});
  EXPECT_EQ(fromSetting.modulus, fromFile.modulus);
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume", "ConfigSigningKey",
                             setting);
  // The key is set and the configuration exists, but there is no TavConfig.sig beside it, so the
  // lookup gives an empty output instead of the path.
  EXPECT_EQ(configPathAnswer(), "<output></output>");  // not signed yet

  ToolRun signed_ = sign({"sign", "--private", privateKey, config});
  ASSERT_EQ(signed_.exitCode, 0) << signed_.err;
  const std::string document = sandbox().readFile(folder + "/TavConfig.sig");
  // rfind with position 0 matches only at the start, so this is a prefix test; what follows
  // depends on the fresh key. The size is 41 because the tags take 11 + 8 + 9 + 12 bytes and the
  // server name one.
  EXPECT_EQ(document.rfind("<Signature><FileSize>41</FileSize><CheckSum>", 0), 0u) << document;

  ToolRun verified = sign({"verify", "--public", publicKey, config});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_EQ(verified.out, "status 0: valid\n");
  EXPECT_EQ(configPathAnswer(), "<output>" + config + "</output>");

  // Same size, one byte changed.
  sandbox().writeFile(folder + "/TavConfig.xml", "<TavConfig><server>b</server></TavConfig>");
  // TavConfig.sig is still the one made for server a. The new text is 41 bytes too, so the size
  // comparison passes and it is the checksum that gives status 6.
  verified = sign({"verify", "--public", publicKey, config});
  EXPECT_EQ(verified.exitCode, 1);
  EXPECT_EQ(verified.out, "status 6: the file differs from the signed one\n");
  EXPECT_EQ(configPathAnswer(), "<output></output>");

  // A file named like its own signature document is never overwritten by it.
  sandbox().writeFile("tmp/config.sig", "<x/>");
  // The signature's name is the configuration's with its extension replaced by .sig, which for
  // config.sig is the input itself. Signing must fail here or it would destroy its own input.
  EXPECT_EQ(sign({"sign", "--private", privateKey, sandbox().path("tmp/config.sig")}).exitCode, 1);
  EXPECT_EQ(sandbox().readFile("tmp/config.sig"), "<x/>");

  // Grown by one byte.
  sandbox().writeFile(folder + "/TavConfig.xml", "<TavConfig><server>a</server></TavConfig>\n");
  // The original text is back with a newline added: 42 bytes against the signed 41, reported as
  // status 5, distinct from a change of content.
  verified = sign({"verify", "--public", publicKey, config});
  EXPECT_EQ(verified.out, "status 5: the file size differs from the signed size\n");
}

// sign --whole: a signature over every byte of the file and its length, checked by the
// extension's own lookup; a change anywhere in a large file is caught.
TEST_F(TavconfigSignTest, TheWholeFileFormIsSignedAndChecked) {
  const std::string privateKey = sandbox().path("tmp/signing.der");
  const std::string publicKey = sandbox().path("tmp/signing.pub.der");
  const std::string folder = "sysroot/opt/Varnell/Varnell Quillane";
  const std::string config = sandbox().path(folder + "/TavConfig.xml");
  // 11 + 1200000 + 12 = 1200023 bytes, large enough that a sampled checksum leaves gaps between
  // its blocks.
  const std::string content = "<TavConfig>" + std::string(1200000, ' ') + "</TavConfig>";
  sandbox().writeFile(folder + "/TavConfig.xml", content);
  ToolRun keygen = sign({"keygen", "--private", privateKey, "--public", publicKey});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume", "ConfigSigningKey",
                             settingText(keygen.out));

  ToolRun signed_ = sign({"sign", "--whole", "--private", privateKey, config});
  ASSERT_EQ(signed_.exitCode, 0) << signed_.err;
  const std::string document = sandbox().readFile(folder + "/TavConfig.sig");
  EXPECT_EQ(document.rfind("<Signature><FileSize>" + std::to_string(content.size()) +
                               "</FileSize><WholeFileCheckSum>",
                           0),
            0u)
      << document;
  // The search includes the opening bracket, so WholeFileCheckSum does not match it; the document
  // must carry one form and not both.
  EXPECT_EQ(document.find("<CheckSum>"), std::string::npos);
  // verify is not told which form was used; it has to find that out from the signature document.
  EXPECT_EQ(sign({"verify", "--public", publicKey, config}).out, "status 0: valid\n");
  EXPECT_EQ(configPathAnswer(), "<output>" + config + "</output>");

  // One byte between the sample's blocks: the sampled form would not see it.
  std::string changed = content;
  // Offset 50000 lies in the run of spaces after the 11-byte opening tag. Replacing a character
  // keeps the length, so the result must be status 6 and not 5.
  changed[50000] = 'X';
  sandbox().writeFile(folder + "/TavConfig.xml", changed);
  EXPECT_EQ(sign({"verify", "--public", publicKey, config}).out,
            "status 6: the file differs from the signed one\n");
  EXPECT_EQ(configPathAnswer(), "<output></output>");
  // --whole belongs to sign alone.
  EXPECT_EQ(sign({"verify", "--whole", "--public", publicKey, config}).exitCode, 2);
}

TEST_F(TavconfigSignTest, HelpAndUsageErrors) {
  ToolRun help = sign({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: tavconfig-sign keygen"), std::string::npos);
  EXPECT_NE(help.out.find("sign [--whole] --private FILE CONFIG"), std::string::npos);
  // Exit code 2 means a wrong command line, 1 a command that failed. The files a, x and y are
  // never created here, so getting 2 shows that the arguments are judged before a missing file can
  // matter.
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"bogus"},
      {"keygen", "--private", "a"},
      {"sign", "--private", "a"},
      {"sign", "--private", "a", "x", "y"},
      {"verify", "x"},
      {"verify", "--public"},
      {"sign", "--frobnicate", "x"},
  };
  for (const std::vector<std::string>& args : usage) {
    EXPECT_EQ(sign(args).exitCode, 2) << (args.empty() ? "(none)" : args[0]);
  }
}

// A key pair that cannot be written whole leaves no key file behind.
TEST_F(TavconfigSignTest, KeygenLeavesNoHalfKeyPair) {
  // This path is writable and only the public key's folder is missing, so the failure concerns the
  // second half of the pair alone.
  const std::string privateKey = sandbox().path("tmp/signing.der");
  ToolRun run = sign({"keygen", "--private", privateKey, "--public",
                      sandbox().path("tmp/missing-folder/signing.pub.der")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_FALSE(sandbox().exists("tmp/signing.der"));
}

TEST_F(TavconfigSignTest, MissingFilesFailWithoutWritingASignature) {
  sandbox().writeFile("tmp/TavConfig.xml", "<x/>");
  // none.der is never created: the key cannot be read, and no signature file may appear, not even
  // an empty one.
  ToolRun run = sign(
      {"sign", "--private", sandbox().path("tmp/none.der"), sandbox().path("tmp/TavConfig.xml")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(sandbox().exists("tmp/TavConfig.sig"));
  sandbox().writeFile("tmp/bad.der", "not a key");
  run = sign(
      {"verify", "--public", sandbox().path("tmp/bad.der"), sandbox().path("tmp/TavConfig.xml")});
  EXPECT_EQ(run.exitCode, 1);
  run = sign(
      {"sign", "--private", sandbox().path("tmp/bad.der"), sandbox().path("tmp/TavConfig.xml")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(sandbox().exists("tmp/TavConfig.sig"));
}

// --setting-only prints what goes into the setting and nothing else; "setting" prints the
// same text again from the public key file.
TEST_F(TavconfigSignTest, TheSettingAloneAndAgainFromThePublicKey) {
  const std::string publicKey = sandbox().path("tmp/k.pub.der");
  // Also covers the joined form --public=FILE; the other tests pass the value as a separate
  // argument.
  const ToolRun keygen = sign({"keygen", "--setting-only", "--private", sandbox().path("tmp/k.der"),
                               "--public=" + publicKey});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
  // Needed before the next check: on empty output find gives npos and size() - 1 wraps to the same
  // value, so that comparison would pass.
  ASSERT_FALSE(keygen.out.empty());
  // The first newline is also the last character, which means exactly one line.
  EXPECT_EQ(keygen.out.find('\n'), keygen.out.size() - 1) << keygen.out;
  prefs::ConfigSigningKey fromSetting;
  prefs::ConfigSigningKey fromFile;
  // The output goes in with its trailing newline, so the decoder has to tolerate it, as a pasted
  // setting may have one.
  ASSERT_TRUE(prefs::decodeConfigSigningKey(keygen.out, &fromSetting));
  ASSERT_TRUE(prefs::decodeConfigSigningKeyDer(sandbox().readFile("tmp/k.pub.der"), &fromFile));
  EXPECT_EQ(fromSetting.modulus, fromFile.modulus);

  const ToolRun again = sign({"setting", publicKey});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, keygen.out);
  EXPECT_EQ(sign({"setting", "--setting-only", publicKey}).exitCode, 2);
  EXPECT_EQ(sign({"setting"}).exitCode, 2);
  EXPECT_EQ(sign({"sign", "--setting-only", "--private", "a", "c.xml"}).exitCode, 2);
}

// A refusal says what was wrong with which file.
TEST_F(TavconfigSignTest, ErrorsSayWhatWasWrong) {
  sandbox().writeFile("tmp/TavConfig.xml", "<x/>");
  sandbox().writeFile("tmp/bad.der", "not a key");
  const std::string config = sandbox().path("tmp/TavConfig.xml");
  const std::string bad = sandbox().path("tmp/bad.der");
  // says is the message without the program's name in front and the newline behind; the loop adds
  // both.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"sign", "--private", bad, config},
       bad + " is not an RSA private key in DER form (PKCS #8)"},
      {{"verify", "--public", bad, config},
       bad + " is not an RSA public key in DER form (SubjectPublicKeyInfo)"},
      {{"setting", bad}, bad + " is not an RSA public key in DER form (SubjectPublicKeyInfo)"},
      {{"setting", sandbox().path("tmp/none.der")},
       "cannot read " + sandbox().path("tmp/none.der") + ": No such file or directory"},
      {{"keygen", "--private", sandbox().path("tmp/k.der"), "--public",
        sandbox().path("tmp/no-folder/k.pub.der")},
       "cannot write " + sandbox().path("tmp/no-folder/k.pub.der") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const ToolRun run = sign(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[0];
    // Comparing the whole of stderr, rather than searching it, also rules out extra lines.
    EXPECT_EQ(run.err, "tavconfig-sign: " + c.says + "\n");
  }
}

}  // namespace
