#pragma once
// Another local user, for tests of what a user who is not the owner can do to the files the
// extension makes: a forked child that has given up root for the unprivileged user and
// group 65534 (tests run as root). POSIX only.
#include <functional>
#include <string>

namespace testsupport {

constexpr unsigned kOtherUserId = 65534;

// Lets other users search every folder of the sandboxes from the outermost one's root down
// to |folder| (adds the search bit for others): a sandbox's root is made for its owner
// alone, and the other user must be able to reach what a test shows it. Fails the test
// when |folder| is in no sandbox or a folder refuses.
void letOthersSearchDownTo(const std::string& folder);

// A child process running as the other user. The child runs |work| once it is that user;
// |work|'s answer (0..125) is the child's exit code.
class OtherUser {
 public:
  // Starts the child and waits until it is the other user (or has failed to become it).
  explicit OtherUser(const std::function<int()>& work);
  // Waits for the child.
  ~OtherUser();
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  // Waits for the child: |work|'s answer, or -1 when the child could not become the other
  // user or did not end normally.
  int wait();

 private:
  int pid_ = -1;
  int answer_ = -1;
};

// Runs |work| as the other user and waits for its answer (see OtherUser::wait).
int runAsOtherUser(const std::function<int()>& work);

}  // namespace testsupport
