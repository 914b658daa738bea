#pragma once
// The IP helper's interface table (GetIfTable2Ex at the raw level), the library loaded by
// name at run time and its two functions looked up there, so that a system without them
// is only a system without the table. Private to src/platform/win32/.
#include <vector>

#include "platform/env.h"
#include "platform/machine_fact_answers.h"

namespace platform::win32 {

// Every row in table order; kUnsupported when the library or a function is missing.
Status interfaceTable(std::vector<InterfaceRowAnswer>* rows);

}  // namespace platform::win32
