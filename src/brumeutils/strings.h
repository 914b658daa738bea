#pragma once
// The two string kinds of the system. String holds UTF-8; NativeString holds UTF-16,
// the form of the host boundary and of every call that stands in for a Windows call.
#include <string>

using String = std::string;
using NativeString = std::u16string;
using NativeChar = char16_t;
