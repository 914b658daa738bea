#pragma once
// The seed inputs of each fuzz target: a handful of small files that reach the code's main
// paths, from which the fuzzer mutates. make_fuzz_seeds writes them into
// fuzz/corpus/<target>/ (scripts/fuzz corpus); the files are committed.
#include <string>
#include <vector>

namespace fuzzseeds {

struct Seed {
  std::string name;
  std::string bytes;
};
using SeedSet = std::vector<Seed>;

SeedSet processMessageSeeds();
SeedSet preferenceDocumentSeeds();
SeedSet configSignatureSeeds();
// Runs in the fuzz sandbox: the vault files are made by the vault itself, under the keys of
// the sandbox's machine and user, so that the fuzzer's runs open them.
SeedSet vaultFileSeeds();

}  // namespace fuzzseeds
