/* The boundary header compiled as C: the layout C hosts see, for comparison with C++. */
#include "tavprefs/extension.h"

/* Fills |offsets| with the offsets of the request record's fields in declaration order and
 * returns their number; |sizes| gets the record sizes. */
size_t tavprefsCRequestLayout(size_t* offsets, size_t* requestSize, size_t* initSize) {
  size_t n = 0;
  offsets[n++] = offsetof(HostRequestRecord, version);
  offsets[n++] = offsetof(HostRequestRecord, targetKind);
  offsets[n++] = offsetof(HostRequestRecord, targetAppletID);
  offsets[n++] = offsetof(HostRequestRecord, targetAppletVersion);
  offsets[n++] = offsetof(HostRequestRecord, targetProcessor);
  offsets[n++] = offsetof(HostRequestRecord, senderAppletID);
  offsets[n++] = offsetof(HostRequestRecord, senderAppletVersion);
  offsets[n++] = offsetof(HostRequestRecord, senderInstanceID);
  offsets[n++] = offsetof(HostRequestRecord, messageName);
  offsets[n++] = offsetof(HostRequestRecord, messageBody);
  offsets[n++] = offsetof(HostRequestRecord, sendVariant);
  offsets[n++] = offsetof(HostRequestRecord, hostFlag1);
  offsets[n++] = offsetof(HostRequestRecord, hostFlag2);
  offsets[n++] = offsetof(HostRequestRecord, extraText);
  offsets[n++] = offsetof(HostRequestRecord, hostFlag3);
  offsets[n++] = offsetof(HostRequestRecord, hostFlag4);
  offsets[n++] = offsetof(HostRequestRecord, hostFlag5);
  *requestSize = sizeof(HostRequestRecord);
  *initSize = sizeof(HostInitRecord);
  return n;
}

/* A C host's callbacks must have the header's types. */
static const tavprefs_char* TAVPREFS_CALL cSend(HostRequestRecord* record,
                                                HostReleaseFunction* releaseOut) {
  (void)record;
  *releaseOut = 0;
  return 0;
}

int tavprefsCCallbacksCompile(void) {
  HostInitRecord record = {0};
  record.sendCallback = &cSend;
  TavPrefsProcessMessageFunction process = 0;
  return record.sendCallback != 0 && process == 0;
}
