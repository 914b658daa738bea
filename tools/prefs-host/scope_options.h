#pragma once
// The arguments list and export share: [APP] [--person GUID | --global] [--json], each
// option as "--name VALUE" or "--name=VALUE".
#include <string>
#include <vector>

#include "stored_names.h"

struct ScopeRequest {
  ScopeFilter filter;
  bool json = false;
};

// False, with |error|, for an unknown option or a second operand, --person and --global
// together, an empty GUID or application id, --json where it is not taken, and a missing
// APP where one is required.
bool parseScopeRequest(const std::vector<std::string>& args, bool jsonAllowed, bool appRequired,
                       ScopeRequest* request, std::string* error);
