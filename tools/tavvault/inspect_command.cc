#include "inspect_command.h"

#include "display_text.h"
#include "exit_codes.h"
#include "inspection.h"
#include "report.h"
#include "vault/ksm_location.h"

namespace tavvault {

int inspect(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
  VaultInspection inspection;
  std::string reason;
  if (!inspectVault(path, ksm_readUserIdentitySwitch(), &inspection, &reason)) {
    err << "tavvault: " << printable(reason) << "\n";
    return kExitFailed;
  }
  if (json) {
    printJsonReport(inspection, out);
  } else {
    printTextReport(inspection, out);
  }
  return kExitOk;
}

}  // namespace tavvault
