// The library's only visible symbols: initialize, processMessage and finalize.
// Defined before any include, so that the boundary header exports (rather than imports)
// them where the platform tells the two apart.
#define TAVPREFS_BUILDING_EXTENSION 1
#include "host/extension_entry.h"
#include "tavprefs/extension.h"

extern "C" {

TAVPREFS_EXPORT int32_t TAVPREFS_CALL initialize(const tavprefs_char* initXml,
                                                 const HostInitRecord* record) {
  return extensionInitialize(initXml, record);
}

TAVPREFS_EXPORT const tavprefs_char* TAVPREFS_CALL processMessage(const HostRequestRecord* request,
                                                                  HostReleaseFunction* releaseOut) {
  return extensionProcessMessage(request, releaseOut);
}

TAVPREFS_EXPORT int32_t TAVPREFS_CALL finalize(const tavprefs_char* text) {
  return extensionFinalize(text);
}

}  // extern "C"
