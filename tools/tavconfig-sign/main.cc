// tavconfig-sign: the publisher's side of the configuration check. Makes the signing key
// pair and writes the signature document ("TavConfig.sig") for a configuration file, and
// checks a signed file with the same code the extension runs.
#include <iostream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/standard_output.h"
#include "common/tool_version.h"
#include "signing_commands.h"

namespace {

constexpr int kUsageError = 2;
constexpr char kProgram[] = "tavconfig-sign";

constexpr char kUsage[] =
    "usage: tavconfig-sign keygen [--setting-only] --private FILE --public FILE\n"
    "       tavconfig-sign setting PUBLIC\n"
    "       tavconfig-sign sign [--whole] --private FILE CONFIG\n"
    "       tavconfig-sign verify --public FILE CONFIG\n"
    "       tavconfig-sign --help | --version\n"
    "\n"
    "keygen  makes a 3072-bit RSA key pair (public exponent 17), writes both keys as DER\n"
    "        (private: PKCS #8, public: SubjectPublicKeyInfo) and prints the Base64 text\n"
    "        for the ConfigSigningKey setting under\n"
    "        HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Brume; existing files are not\n"
    "        overwritten. With --setting-only it prints that text alone, on one line\n"
    "setting prints the ConfigSigningKey text of the public key file PUBLIC again\n"
    "sign    writes the signature document beside CONFIG (TavConfig.xml -> TavConfig.sig).\n"
    "        With --whole the signature covers every byte of CONFIG and its length\n"
    "        (SHA-256; recommended): a checker that knows only the sampled form refuses\n"
    "        such a document. Without it, the signature covers the sampled form the\n"
    "        older checkers read: the whole file below 1 MiB, otherwise 4096-byte\n"
    "        blocks at a fixed stride (MD5), so bytes outside the sample are not covered\n"
    "verify  checks CONFIG and its signature document (either form) against the public\n"
    "        key and prints the status (0 valid, 1 library error, 2 missing input,\n"
    "        3 bad signature, 4 unreadable file, 5 size differs, 6 content differs)\n"
    "\n"
    "Options take their value as --private FILE or --private=FILE.\n"
    "\n"
    "exit status: 0 done / valid, 1 failed / not valid (or standard output cannot be\n"
    "written: keygen then removes the key files it made), 2 usage error\n";

int usageError(const std::string& message) {
  std::cerr << "tavconfig-sign: " << message << " (see tavconfig-sign --help)\n";
  return kUsageError;
}

// Options of the form "--name VALUE" or "--name=VALUE", and plain operands.
struct Arguments {
  std::string privatePath;
  std::string publicPath;
  bool whole = false;
  bool settingOnly = false;
  std::vector<std::string> operands;
};

bool parseArguments(const std::vector<std::string>& args, Arguments* parsed, std::string* error) {
  for (size_t i = 0; i < args.size() && error->empty(); ++i) {
    const std::string& arg = args[i];
    if (toolcli::takeValue(args, &i, "--private", &parsed->privatePath, error) ||
        toolcli::takeValue(args, &i, "--public", &parsed->publicPath, error)) {
    } else if (toolcli::takeFlag(arg, "--whole", error)) {
      parsed->whole = true;
    } else if (toolcli::takeFlag(arg, "--setting-only", error)) {
      parsed->settingOnly = true;
    } else if (toolcli::looksLikeOption(arg)) {
      *error = "unknown option " + arg;
    } else {
      parsed->operands.push_back(arg);
    }
  }
  if (!error->empty()) return false;
  return true;
}

int run(std::vector<std::string> args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << toolcli::versionText(kProgram);
      return 0;
    }
  }
  if (args.empty()) return usageError("no command given");
  const std::string command = args.front();
  args.erase(args.begin());

  Arguments parsed;
  std::string error;
  if (!parseArguments(args, &parsed, &error)) return usageError(error);

  if (parsed.whole && command != "sign") return usageError("--whole belongs to sign");
  if (parsed.settingOnly && command != "keygen") {
    return usageError("--setting-only belongs to keygen");
  }
  if (command == "keygen") {
    if (parsed.privatePath.empty() || parsed.publicPath.empty() || !parsed.operands.empty()) {
      return usageError("keygen needs --private FILE and --public FILE");
    }
    const tavconfig_sign::KeygenOutput output = parsed.settingOnly
                                                    ? tavconfig_sign::KeygenOutput::kSettingOnly
                                                    : tavconfig_sign::KeygenOutput::kReport;
    return tavconfig_sign::keygen(parsed.privatePath, parsed.publicPath, output, std::cout,
                                  std::cerr);
  }
  if (command == "setting") {
    if (!parsed.privatePath.empty() || !parsed.publicPath.empty() || parsed.operands.size() != 1) {
      return usageError("setting needs one PUBLIC key file");
    }
    return tavconfig_sign::setting(parsed.operands[0], std::cout, std::cerr);
  }
  if (command == "sign") {
    if (parsed.privatePath.empty() || !parsed.publicPath.empty() || parsed.operands.size() != 1) {
      return usageError("sign needs --private FILE and one CONFIG");
    }
    const prefs::SignatureForm form =
        parsed.whole ? prefs::SignatureForm::kWholeFile : prefs::SignatureForm::kSampled;
    return tavconfig_sign::sign(parsed.privatePath, parsed.operands[0], form, std::cout, std::cerr);
  }
  if (command == "verify") {
    if (parsed.publicPath.empty() || !parsed.privatePath.empty() || parsed.operands.size() != 1) {
      return usageError("verify needs --public FILE and one CONFIG");
    }
    return tavconfig_sign::verify(parsed.publicPath, parsed.operands[0], std::cout, std::cerr);
  }
  return usageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  toolcli::OutputReasonKeeper keeper(std::cout);
  const int status = run(std::vector<std::string>(argv + 1, argv + argc));
  return toolcli::finishOutput(status, std::cout, std::cerr, kProgram);
}
