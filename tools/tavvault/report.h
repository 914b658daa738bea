#pragma once
// The two forms of an inspection: aligned lines for a person, one JSON object for a
// program. Neither holds a value, a seed or a key; names are shown.
#include <ostream>

#include "inspection.h"

namespace tavvault {

void printTextReport(const VaultInspection& inspection, std::ostream& out);

// One JSON object on one line:
// {"file":..,"userIdentity":bool,"keys":[names],"machineBoundKey":bool,"tables":{name:bool,..},
//  "ksm_meta":{"schema_version":text|null,"schema_compatibility_version":text|null},
//  "ksm_user":{"UIDA":bool,"UIDB":bool},
//  "records":[{"table":..,"domain":..,"subDomain":..,"key":..,"length":n,"openedBy":..},..]}
void printJsonReport(const VaultInspection& inspection, std::ostream& out);

}  // namespace tavvault
