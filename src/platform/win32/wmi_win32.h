#pragma once
// A connection to the management service's namespace ROOT\CIMV2 (WMI), made and given
// back on the calling thread: COM is initialised through the counted COM of this backend
// and uninitialised when the connection goes, only if it took a reference. Private to
// src/platform/win32/.
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/machine_fact_answers.h"

struct IWbemLocator;
struct IWbemServices;

namespace platform::win32 {

class WmiConnection {
 public:
  // Connects: COM for the thread, process security (default authentication, impersonate;
  // its result ignored, as a host may have set it), the in-process locator, ROOT\CIMV2,
  // the proxy blanket (Windows NT authentication, call level, impersonate).
  WmiConnection();
  ~WmiConnection();
  WmiConnection(const WmiConnection&) = delete;
  WmiConnection& operator=(const WmiConnection&) = delete;

  // ok when connected; else the failing HRESULT.
  const Status& status() const { return status_; }

  // "SELECT * FROM |className|" in WQL, forward-only and returning at once; for each row
  // (in enumeration order) the |properties| that can be read.
  Status query(const char* className, const std::vector<const char*>& properties,
               std::vector<FactRow>* rows);

 private:
  Status status_;
  bool comReferenceTaken_ = false;
  IWbemLocator* locator_ = nullptr;
  IWbemServices* services_ = nullptr;
};

}  // namespace platform::win32
