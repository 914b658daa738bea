// make_fuzz_seeds OUTPUT: writes each fuzz target's seeds into OUTPUT/<target>/, replacing
// what was there. Run by "scripts/fuzz corpus" with OUTPUT = fuzz/corpus.
#include <cstdio>
#include <filesystem>

#include "seeds.h"
#include "support/fuzz_files.h"
#include "support/fuzz_sandbox.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  fuzzseeds::SeedSet (*seeds)();
};

const Target kTargets[] = {
    {"process_message", &fuzzseeds::processMessageSeeds},
    {"preference_document", &fuzzseeds::preferenceDocumentSeeds},
    {"config_signature", &fuzzseeds::configSignatureSeeds},
    {"vault_file", &fuzzseeds::vaultFileSeeds},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT\n");
    return 2;
  }
  fuzzsupport::enterSandbox();
  for (const Target& target : kTargets) {
    const fs::path folder = fs::path(argv[1]) / target.name;
    std::error_code error;
    fs::remove_all(folder, error);
    for (const fuzzseeds::Seed& seed : target.seeds()) {
      if (!fuzzsupport::writeFile((folder / seed.name).string(), seed.bytes)) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", (folder / seed.name).c_str());
        return 1;
      }
    }
    std::printf("%s: seeds in %s\n", target.name, folder.c_str());
  }
  return 0;
}
