#include "prefs/preference_store_lock.h"

namespace prefs {

void PreferenceStoreLock::lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return;
  }
  const uint64_t ticket = nextTicket_++;
  turn_.wait(guard, [&] { return serving_ == ticket && depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

void PreferenceStoreLock::unlock() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (--depth_ > 0) return;
  owner_ = std::thread::id();
  ++serving_;
  turn_.notify_all();
}

uint64_t PreferenceStoreLock::waiting() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return nextTicket_ - serving_ - (depth_ > 0 ? 1 : 0);
}

}  // namespace prefs
