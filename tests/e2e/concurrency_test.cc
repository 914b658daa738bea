// Host threads calling processMessage at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "extension_library.h"

namespace e2e {
namespace {

class ConcurrencyTest : public ExtensionTest {};

TEST_F(ConcurrencyTest, ManyThreadsGetTheirOwnAnswers) {
  constexpr int kThreads = 8;
  constexpr int kRequestsPerThread = 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kRequestsPerThread; ++i) {
        // A message without a handler, and a value read that falls back to its default.
        const Text name = u"Unknown" + utf16(std::to_string(t));
        Answer unknown;
        send(name, u"", unknown);
        if (unknown.text == nullptr || unknown.value() != u"" || unknown.release != nullptr) {
          ++wrong;
        }
        const Text fallback = u"d" + utf16(std::to_string(t * 1000 + i));
        Answer read;
        send(u"GetValue",
             u"<tavprefs><appID>app</appID><key>nowhere</key><default>" + fallback +
                 u"</default><global>true</global></tavprefs>",
             read);
        // Each thread's own default: an answer meant for another thread counts as wrong.
        if (read.text == nullptr || read.value() != fallback) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);

  // One warning per unknown message, each naming the message its thread sent.
  std::vector<int> warnings(kThreads, 0);
  for (const LogLine& line : logLines()) {
    if (line.format != u"MethodNotFound") continue;
    for (int t = 0; t < kThreads; ++t) {
      if (line.text == u"WARN: Unknown" + utf16(std::to_string(t)) + u" message is not defined") {
        ++warnings[t];
      }
    }
  }
  EXPECT_EQ(warnings, std::vector<int>(kThreads, kRequestsPerThread));
}

}  // namespace
}  // namespace e2e
