#include "support/not_a_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <future>
#include <thread>

namespace testsupport {
namespace {

// Only a call that is stuck waits this long; one that works returns at once.
constexpr std::chrono::seconds kGracePeriod{10};
constexpr std::chrono::milliseconds kReleaseInterval{50};

// A writer that comes and goes: a reader blocked opening the FIFO gets its open, and a
// reader blocked reading it gets the end of the file.
void openAndCloseAWriter(const std::string& fifoPath) {
  const int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

}  // namespace

void putInPlace(const std::string& path, NotAFile what) {
  std::remove(path.c_str());
  bool made = false;
  switch (what) {
    case NotAFile::kFifo:
      made = ::mkfifo(path.c_str(), 0600) == 0;
      break;
    case NotAFile::kZeroLink:
      made = ::symlink("/dev/zero", path.c_str()) == 0;
      break;
    case NotAFile::kFolder:
      made = ::mkdir(path.c_str(), 0700) == 0;
      break;
    case NotAFile::kSparseHuge: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(kSparseHugeBytes)) == 0;
      if (fd >= 0) ::close(fd);
      break;
    }
  }
  if (!made) ADD_FAILURE() << "cannot put a stand-in file at " << path;
}

bool returnsWithoutAWriter(const std::string& fifoPath, const std::function<void()>& call) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool byItself = done.wait_for(kGracePeriod) == std::future_status::ready;
  while (done.wait_for(kReleaseInterval) != std::future_status::ready) {
    openAndCloseAWriter(fifoPath);
  }
  runner.join();
  return byItself;
}

}  // namespace testsupport
