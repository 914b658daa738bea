#pragma once
// The Env of the fuzz targets: the real backend with a fixed user name (part of the vault's
// keys, so vault files made by the seed maker open on every machine) and sleeps that
// return at once (a busy retry must not stall the fuzzer).
#include <string>

#include "platform/env_wrapper.h"

namespace fuzzsupport {

inline constexpr char kFuzzUserName[] = "fuzz";

class FuzzEnv : public platform::EnvWrapper {
 public:
  explicit FuzzEnv(platform::Env* target) : EnvWrapper(target) {}
  platform::Status userName(std::string* name) override {
    *name = kFuzzUserName;
    return platform::Status::ok();
  }
  void sleepMillis(int) override {}
};

}  // namespace fuzzsupport
