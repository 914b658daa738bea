#pragma once
// The option conventions the three tools share: an option with a value is written
// "--name VALUE" or "--name=VALUE"; a flag is "--name" alone.
#include <cstddef>
#include <string>
#include <vector>

namespace toolcli {

// True when args[*index] is the option |name| with a value. The value is stored in |value|
// and *index left on the last word the option used; |error| is set (and |value| untouched)
// when "--name" is the last word.
bool takeValue(const std::vector<std::string>& args, size_t* index, const std::string& name,
               std::string* value, std::string* error);

// True when |arg| is the flag |name|; "--name=..." is the flag too, with |error| set,
// since a flag takes no value.
bool takeFlag(const std::string& arg, const std::string& name, std::string* error);

// True when |arg| looks like an option ("-x", "--name", "--name=value").
bool looksLikeOption(const std::string& arg);

}  // namespace toolcli
