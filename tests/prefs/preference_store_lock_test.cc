// The store's lock: waiters are served in the order they came, the holder may take it
// again, and it excludes among many threads.
#include "prefs/preference_store_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace prefs {
namespace {

void waitUntil(const std::function<bool()>& condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

TEST(PreferenceStoreLockTest, WaitersAreServedInTheOrderTheyCame) {
  PreferenceStoreLock lock;
  std::mutex orderMutex;
  std::vector<int> order;
  std::vector<std::thread> threads;
  constexpr int kThreads = 8;
  lock.lock();
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::lock_guard<PreferenceStoreLock> guard(lock);
      std::lock_guard<std::mutex> record(orderMutex);
      order.push_back(i);
    });
    // The next thread comes only once this one waits for its turn.
    waitUntil([&] { return lock.waiting() == static_cast<uint64_t>(i + 1); });
  }
  lock.unlock();
  for (std::thread& thread : threads) thread.join();
  std::vector<int> expected;
  for (int i = 0; i < kThreads; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(lock.waiting(), 0u);
}

TEST(PreferenceStoreLockTest, TheHolderTakesItAgainAndGivesItUpAtTheLastUnlock) {
  PreferenceStoreLock lock;
  std::atomic<bool> taken{false};
  lock.lock();
  lock.lock();  // re-entered: no deadlock
  std::thread other([&] {
    std::lock_guard<PreferenceStoreLock> guard(lock);
    taken = true;
  });
  waitUntil([&] { return lock.waiting() == 1; });
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken);  // still held once
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken);
}

TEST(PreferenceStoreLockTest, ManyThreadsExcludeEachOther) {
  PreferenceStoreLock lock;
  long counter = 0;  // guarded by the lock alone
  int inside = 0, mostInside = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::lock_guard<PreferenceStoreLock> guard(lock);
        std::lock_guard<PreferenceStoreLock> again(lock);
        mostInside = std::max(mostInside, ++inside);
        ++counter;
        --inside;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 8 * 2000);
  EXPECT_EQ(mostInside, 1);
  EXPECT_EQ(lock.waiting(), 0u);
}

}  // namespace
}  // namespace prefs
