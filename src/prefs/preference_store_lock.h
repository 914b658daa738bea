#pragma once
// The store's process-wide lock: fair and re-entrant. Waiters are served in the order they
// asked (a ticket each), so a thread that writes without pause cannot keep another
// thread's read waiting behind more than the operations queued before it. The thread that
// holds it may take it again (a host that sends a request from its log callback); it is
// given up at the last unlock.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace prefs {

class PreferenceStoreLock {
 public:
  PreferenceStoreLock() = default;
  PreferenceStoreLock(const PreferenceStoreLock&) = delete;
  PreferenceStoreLock& operator=(const PreferenceStoreLock&) = delete;

  void lock();
  void unlock();

  // Threads waiting for their turn now (the holder not counted).
  uint64_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t nextTicket_ = 0;  // GUARDED_BY(mutex_)
  uint64_t serving_ = 0;     // GUARDED_BY(mutex_): the ticket that holds or may take it
  std::thread::id owner_;    // GUARDED_BY(mutex_)
  int depth_ = 0;            // GUARDED_BY(mutex_)
};

}  // namespace prefs
