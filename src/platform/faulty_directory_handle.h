#pragma once
// The DirectoryHandle that FaultInjectionEnv hands out: every call goes through the
// wrapper's rules and overrides first (see fault_injection_env.h). Private to
// src/platform/.
#include <memory>
#include <string>

#include "platform/directory_handle.h"
#include "platform/fault_injection_env.h"

namespace platform {

// |fault| must outlive the handle; |path| is the folder's path, against which the rules
// match ("<path>/<name>" for its entries).
std::unique_ptr<DirectoryHandle> makeFaultyDirectoryHandle(FaultInjectionEnv* fault,
                                                           std::string path,
                                                           std::unique_ptr<DirectoryHandle> target);

}  // namespace platform
