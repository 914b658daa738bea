#pragma once
// Rows of parameterised tests shown by their names, in test names and in test listings,
// rather than as the bytes of the row.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testsupport {

// For INSTANTIATE_TEST_SUITE_P: the row's |name| member as the test's name.
inline constexpr auto kRowName = [](const auto& info) { return std::string(info.param.name); };

// For a row type's PrintTo, which the listing calls: its |name| member.
template <typename Row>
void printRowName(const Row& row, std::ostream* os) {
  *os << row.name;
}

}  // namespace testsupport
