#include "crypto/key_mixing.h"

NativeString interleaveHalves(const NativeString& a, const NativeString& b) {
  const size_t halfA = a.size() / 2;
  const size_t halfB = b.size() / 2;
  return a.substr(0, halfA) + b.substr(0, halfB) + a.substr(halfA) + b.substr(halfB);
}
