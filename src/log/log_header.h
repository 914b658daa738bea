#pragma once
// The header written into the log before the first line after a rotation.
#include "brumeutils/strings.h"
#include "log/log_machine_summary.h"

namespace brume {

constexpr char16_t kHeaderRule[] =
    u"******************************************************************************";

// The rule, "Pexa Version: " (only when known), "OS Name: ", "OS Version: ",
// "OS Locale: ", "Bit: ", "OS Build Version: ", the rule; each line with its line end.
NativeString logHeaderText(const MachineSummary& summary);

}  // namespace brume
