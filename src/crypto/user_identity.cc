#include "crypto/user_identity.h"

#include "log/logger.h"
#include "platform/env.h"
#include "util/native_conversions.h"

namespace {

constexpr const char* kLogTag = "KSM";
constexpr const char* kNoUserName = " Failed in getting user name error:%d";

}  // namespace

bool getUserName(NativeString& out) {
  String name;
  platform::Status status = platform::env().userName(&name);
  NativeString wide;
  if (!status || !utilConvertStringToNative(name, wide)) {
    processLogger().warn(kLogTag, kNoUserName, status.code());
    return false;
  }
  out = wide;
  return true;
}
