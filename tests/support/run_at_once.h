#pragma once
// Runs |body| on |threadCount| threads released together, so that first uses race for
// real; returns when all are done.
#include <functional>

namespace testsupport {

void runAtOnce(int threadCount, const std::function<void(int thread)>& body);

}  // namespace testsupport
