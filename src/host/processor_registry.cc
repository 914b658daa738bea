#include "host/processor_registry.h"

#include <map>
#include <mutex>
#include <utility>

#include "host/applet_message_manager.h"

namespace {

using Registry = std::map<NativeString, std::unique_ptr<AppletMessageManager>>;

struct ProcessorRegistry {
  std::mutex mutex;
  Registry processors;  // GUARDED_BY(mutex)
};

ProcessorRegistry g_registry;

}  // namespace

void registerProcessor(const NativeString& name, std::unique_ptr<AppletMessageManager> processor) {
  std::unique_ptr<AppletMessageManager> previous;
  {
    std::lock_guard<std::mutex> lock(g_registry.mutex);
    previous = std::exchange(g_registry.processors[name], std::move(processor));
  }
  // |previous| is destroyed here, outside the lock.
}

AppletMessageManager* findProcessor(const NativeString& name) {
  std::lock_guard<std::mutex> lock(g_registry.mutex);
  auto it = g_registry.processors.find(name);
  return it == g_registry.processors.end() ? nullptr : it->second.get();
}

void destroyAllProcessors() {
  Registry doomed;
  {
    std::lock_guard<std::mutex> lock(g_registry.mutex);
    doomed.swap(g_registry.processors);
  }
  // Destroyed outside the lock: a processor's destructor may use the registry.
}
