#include "config/file_sample.h"

#include <algorithm>

#include "platform/env.h"

namespace prefs {
namespace {

constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kSampleBlockSize = 4096;

struct SampleRow {
  uint64_t sizeBelow;
  uint64_t stride;
};

// Files below the first bound are sampled whole; each further row gives the stride for
// sizes below its bound; the last row has no bound.
constexpr SampleRow kSampleTable[] = {
    {10 * kMiB, 102400},
    {100 * kMiB, 1024000},
    {UINT64_MAX, 10240000},
};

// The size of the file at |path| (following a symbolic link), or false when there is no
// regular file there.
bool regularFileSize(const String& path, uint64_t* size) {
  platform::Env& env = platform::env();
  platform::PathInfo info = env.pathInfo(path);
  if (info.type == platform::PathType::kSymlink) {
    String resolved;
    if (!env.realPath(path, &resolved).isOk()) return false;
    info = env.pathInfo(resolved);
  }
  if (info.type != platform::PathType::kFile) return false;
  *size = info.size;
  return true;
}

}  // namespace

SampleLayout sampleLayoutForSize(uint64_t fileSize) {
  if (fileSize < kMiB) return SampleLayout{1, fileSize, 0};
  for (const SampleRow& row : kSampleTable) {
    if (fileSize < row.sizeBelow || row.sizeBelow == UINT64_MAX) {
      return SampleLayout{fileSize / row.stride + 1, kSampleBlockSize, row.stride};
    }
  }
  return SampleLayout{};  // not reached: the last row has no bound
}

bool readFileSample(const String& path, String* sample, uint64_t* fileSize) {
  uint64_t size = 0;
  if (!regularFileSize(path, &size) || size == 0) return false;
  const SampleLayout layout = sampleLayoutForSize(size);

  // Only the sample blocks are read. The file may have changed size since it was
  // measured: a block past its end stays zero-filled, as do the missing tail bytes.
  std::unique_ptr<platform::RandomAccessFile> file;
  if (!platform::env().openRandomAccess(path, &file).isOk()) return false;

  String buffer(layout.blocks * layout.blockSize, '\0');
  String block;
  for (uint64_t i = 0; i < layout.blocks; ++i) {
    const uint64_t offset = i * layout.stride;
    if (!file->read(offset, static_cast<size_t>(layout.blockSize), &block).isOk()) return false;
    if (block.empty()) break;
    buffer.replace(i * layout.blockSize, block.size(), block);
  }
  *sample = std::move(buffer);
  *fileSize = size;
  return true;
}

}  // namespace prefs
