// Another local user racing the making of documents: whatever the folder lets it see, it
// never gets a descriptor on a document or on a file beside it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/env.h"
#include "prefs/preference_documents.h"
#include "prefs_test_support.h"
#include "support/other_user.h"

namespace prefstest {
namespace {

constexpr int kWrites = 300;
constexpr int kDamagedEvery = 60;
constexpr auto kLongestLook = std::chrono::seconds(30);

// What the other user answers.
enum Seen { kNoDescriptor = 0, kGotADescriptor = 1, kSawNothing = 2, kNoFolder = 3 };

// Lists |folder| and opens every entry for reading, again and again until |stop| exists:
// kGotADescriptor as soon as one regular file opens.
int lookUntilStopped(const std::string& folder, const std::string& stop) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestLook;
  bool seen = false;
  struct stat st;
  while (::stat(stop.c_str(), &st) != 0 && std::chrono::steady_clock::now() < deadline) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return kNoFolder;
    while (struct dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      seen = true;
      const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
      if (fd < 0) continue;
      const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
      ::close(fd);
      if (regular) {
        ::closedir(dir);
        return kGotADescriptor;
      }
    }
    ::closedir(dir);
  }
  return seen ? kNoDescriptor : kSawNothing;
}

class OtherUserRaceTest : public PrefsTest {};

// The folder as earlier versions of prefs-host made it (0755), so that only the files' own
// rights keep the other user out: documents made, changed and replaced, their temporary
// files, their locks and their damaged copies.
TEST_F(OtherUserRaceTest, AnotherUserNeverGetsADescriptorOnADocumentOrAFileBesideIt) {
  const std::string folder = sandbox().path("data/Varnell/Brume");
  ASSERT_TRUE(platform::env().setPermissions(folder, 0755));
  testsupport::letOthersSearchDownTo(folder);
  const std::string stop = sandbox().path("stop");
  testsupport::OtherUser other([&] { return lookUntilStopped(folder, stop); });
  for (int i = 0; i < kWrites; ++i) {
    const NativeString app = N("app" + std::to_string(i % 7));
    ASSERT_TRUE(prefs::storePreference(app, u"default", N("k" + std::to_string(i)), u"secret"));
    if (i % kDamagedEvery == 0) {
      std::unique_ptr<platform::WritableFile> file;
      ASSERT_TRUE(platform::env().openWritable(docPath("app0.default.prefs"),
                                               platform::OpenMode::kTruncate, &file,
                                               platform::Access::kOwnerOnly));
      ASSERT_TRUE(file->append("<prefs><damaged"));
      file.reset();
    }
  }
  sandbox().writeFile("stop", "");
  EXPECT_EQ(other.wait(), kNoDescriptor);
}

}  // namespace
}  // namespace prefstest
