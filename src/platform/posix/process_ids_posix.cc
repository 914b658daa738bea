#include "platform/posix/process_ids_posix.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace posix {
namespace {

std::atomic<uint32_t> g_processId{0};
thread_local uint64_t t_threadId = 0;

// Runs in the child, on its only thread: the one that called fork.
void forgetIdsInChild() {
  g_processId.store(0, std::memory_order_relaxed);
  t_threadId = 0;
}

// Before the first id is kept, so that no fork can come between keeping and forgetting.
void forgetIdsAtFork() {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &forgetIdsInChild); });
}

}  // namespace

uint32_t currentProcessId() {
  uint32_t id = g_processId.load(std::memory_order_relaxed);
  if (id == 0) {
    forgetIdsAtFork();
    id = static_cast<uint32_t>(::getpid());
    g_processId.store(id, std::memory_order_relaxed);
  }
  return id;
}

uint64_t currentThreadId() {
  if (t_threadId == 0) {
    forgetIdsAtFork();
    t_threadId = static_cast<uint64_t>(::gettid());
  }
  return t_threadId;
}

}  // namespace posix
}  // namespace platform
