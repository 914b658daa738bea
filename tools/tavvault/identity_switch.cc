#include "identity_switch.h"

#include <string>

#include "platform/env.h"

namespace tavvault {
namespace {

constexpr char kSwitchRoot[] = "HKEY_LOCAL_MACHINE";
constexpr char kSwitchKey[] = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";
constexpr char kSwitchValue[] = "Enabled";
constexpr char kSwitchOnText[] = "1";

}  // namespace

bool userIdentitySwitchOn() {
  std::string text;
  if (!platform::env().readRegistryValue(kSwitchRoot, kSwitchKey, kSwitchValue, &text)) {
    return false;
  }
  return text == kSwitchOnText;
}

}  // namespace tavvault
