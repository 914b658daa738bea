#pragma once
// HostLogCapture: the host's logging callback as a test records it, installed as the one
// host log function (brume::setHostLogFunction) for the lifetime of the object and the
// previous function put back afterwards. The extension's lines (component
// "TavPrefsCoreExt") and the utility library's ("BrumeUtils") both arrive here. Safe from
// several threads; one capture at a time.
#include <mutex>
#include <string>
#include <vector>

#include "brumeutils/host_log_function.h"
#include "brumeutils/strings.h"
#include "tavprefs/extension.h"

namespace testsupport {

struct HostLogLine {
  int level;
  NativeString component;
  NativeString className;
  NativeString context1;
  NativeString context2;
  NativeString format;
  NativeString text;  // the format applied to its arguments, as a host shows it
};

// Records every call into the list that HostLogCapture shows. Usable as a
// HostInitRecord's logCallback.
void TAVPREFS_CALL captureHostLog(int32_t level, const tavprefs_char* component,
                                  const tavprefs_char* className, const tavprefs_char* context1,
                                  const tavprefs_char* context2, const tavprefs_char* format, ...);

// Makes |function| the host log function for the lifetime of the object, then puts the
// previous one back.
class ScopedHostLogFunction {
 public:
  explicit ScopedHostLogFunction(brume::HostLogFunction function)
      : previous_(brume::hostLogFunction()) {
    brume::setHostLogFunction(function);
  }
  ~ScopedHostLogFunction() { brume::setHostLogFunction(previous_); }
  ScopedHostLogFunction(const ScopedHostLogFunction&) = delete;
  ScopedHostLogFunction& operator=(const ScopedHostLogFunction&) = delete;

 private:
  brume::HostLogFunction previous_;
};

// What captureHostLog recorded, and forgetting it.
std::vector<HostLogLine> recordedHostLog();
void clearRecordedHostLog();

class HostLogCapture {
 public:
  HostLogCapture();
  ~HostLogCapture();
  HostLogCapture(const HostLogCapture&) = delete;
  HostLogCapture& operator=(const HostLogCapture&) = delete;

  std::vector<HostLogLine> lines() const;
  // The lines of |component| only, in order.
  std::vector<HostLogLine> linesOf(const NativeString& component) const;
  void clear();

 private:
  ScopedHostLogFunction use_;
};

}  // namespace testsupport
