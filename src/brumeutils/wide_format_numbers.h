#pragma once
// Number conversions of the printf engine. Private to brumeutils.
#include <string>

#include "brumeutils/wide_format_directive.h"

namespace brume {
namespace format_detail {

// The ASCII text of one numeric directive (d i u x X o p e E f F g G a A), padded to the
// directive's width; reads the directive's argument from |args|. A result too long for
// snprintf is written as nothing.
std::string formatNumber(const Spec& spec, Args& args);

}  // namespace format_detail
}  // namespace brume
