#include "support/run_at_once.h"

#include <future>
#include <thread>
#include <vector>

namespace testsupport {

void runAtOnce(int threadCount, const std::function<void(int thread)>& body) {
  std::promise<void> start;
  const std::shared_future<void> released = start.get_future().share();
  std::vector<std::thread> threads;
  for (int i = 0; i < threadCount; ++i) {
    threads.emplace_back([&body, released, i] {
      released.wait();
      body(i);
    });
  }
  start.set_value();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace testsupport
