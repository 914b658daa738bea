#pragma once
// The network adapter's part of the machine signature: the MAC text and the ID text of
// the PCI network device with the smallest bus number and address.
#include "brumeutils/strings.h"
#include "platform/env.h"

struct AdapterIdentity {
  // Lower-case hex digits of the MAC address without separators, or "empty" (no MAC
  // found), "disabled" (the device is disabled and no MAC found) or "none" (no device).
  String macText;
  // The hardware ID after its bus prefix ("VEN_...&REV_rr"), or "none" (no device).
  String idText;
};

AdapterIdentity readAdapterIdentity(platform::Env& env);
