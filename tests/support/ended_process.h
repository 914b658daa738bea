#pragma once
// The id of a process that has ended: a child made for the purpose, gone and reaped, whose
// id no running process has (until the system hands it out again, far later).
#include <cstdint>

namespace testsupport {

uint32_t endedProcessId();

}  // namespace testsupport
