#pragma once
// A folder below another, named by its elements (one or two), so that the maker's and the
// products' fixed folders are joined in the platform's form rather than spelt with a
// separator.
#include "brumeutils/strings.h"

namespace brume {

struct SubFolder {
  const char* first;
  const char* second = nullptr;  // none when null
};

// |base| joined with the elements of |sub|.
NativeString below(const NativeString& base, const SubFolder& sub);

}  // namespace brume
