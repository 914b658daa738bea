#include "brumeutils/sub_folder.h"

#include "brumeutils/string_utils.h"
#include "platform/path.h"

namespace brume {

NativeString below(const NativeString& base, const SubFolder& sub) {
  NativeString path = platform::joinPath(base, toNative(sub.first));
  if (sub.second != nullptr) path = platform::joinPath(path, toNative(sub.second));
  return path;
}

}  // namespace brume
