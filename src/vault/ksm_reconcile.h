#pragma once
// Reconciling the two record tables during a read: values an older writer left in
// ksm_data win over those in ksm_data_v2, are decrypted with whichever known key works,
// re-encrypted with key2 and written back, so that the file converges on one table and
// one key.
#include "vault/db/ksm_record.h"
#include "vault/ksm_lib_ref.h"

// |data| holds the matching rows of ksm_data_v2, |dataOld| those of ksm_data. Afterwards
// data's records carry the plain text where it was decrypted, and the legacy-only rows
// are appended to |data|. 0, or -1 when a step failed (the read goes on).
int compareAndCorrectDBEntries(KsmLibRef* ref, KsmRecordList& data, KsmRecordList& dataOld);

// True when compareAndCorrectDBEntries would write a record for these rows: a name in both
// tables with different values, or a name in one table alone. It changes nothing.
bool ksm_reconciliationRewrites(const KsmRecordList& data, const KsmRecordList& dataOld);
