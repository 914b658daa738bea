#pragma once
// Reading, writing and deleting vault records. Every value is bound, never pasted into
// SQL text; every write runs in the named transaction "setValueTransaction" (or joins the
// vault manager's own, see KsdSession::inOuterTransaction).
#include <vector>

#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"
#include "vault/db/ksm_record.h"

// Appends the rows of ksm_data_v2 (|fromCurrentTable|) or ksm_data that match the
// non-empty fields among |domain|, |subDomain| and |key|; all rows when all three are
// empty. |columns| must not be empty (it is not otherwise used).
KsdStatus ksd_getRecordsWithFields(KsdSession& session, const std::vector<String>& columns,
                                   const String& domain, const String& subDomain, const String& key,
                                   KsmRecordList& records, bool fromCurrentTable);

// Inserts or replaces the record in ksm_data_v2; the mirror trigger copies it into
// ksm_data. |value| may be empty. A permission failure of the first such write of the
// process, when the file's own rights keep this user out, replaces the file by a fresh one
// holding its readable records (the old one moved aside as "ksm.db.foreign") and reports
// 11 so that the caller retries.
KsdStatus ksd_setValueWithFields(KsdSession& session, const String& domain, const String& subDomain,
                                 const String& key, const String& value);

// Deletes the records of (|domain|, |subDomain|) and, when |key| is not empty, that key,
// from both tables. Deleting what is not there succeeds.
KsdStatus ksd_deleteRecordWithFields(KsdSession& session, const String& domain,
                                     const String& subDomain, const String& key);

// For tests only: the next permission failure may recover again, as in a new process.
void resetPermissionRecoveryForTesting();
