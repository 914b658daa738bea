#pragma once
// The sample of a file that the configuration signature covers: the whole file below
// 1 MiB, otherwise 4096-byte blocks at a fixed stride, so that a large file costs a
// bounded amount of reading. The publisher's signing tool and the check share this code.
#include <cstdint>

#include "brumeutils/strings.h"

namespace prefs {

struct SampleLayout {
  uint64_t blocks = 0;
  uint64_t blockSize = 0;
  uint64_t stride = 0;  // 0 when the sample is one block holding the whole file
};

// The sampling table for a file of |fileSize| bytes (|fileSize| > 0).
SampleLayout sampleLayoutForSize(uint64_t fileSize);

// Reads the sample of the file at |path|: blocks x blockSize bytes, block i taken from
// offset i x stride, a block that runs past the end zero-filled. On success sets *sample
// and *fileSize and returns true; false when the file cannot be opened or read, or is
// empty.
bool readFileSample(const String& path, String* sample, uint64_t* fileSize);

}  // namespace prefs
