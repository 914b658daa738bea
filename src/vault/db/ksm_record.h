#pragma once
// KsmRecord: one vault row as read, and the ordered list of them a read fills.
#include <vector>

#include "brumeutils/strings.h"

struct KsmRecord {
  String domain;
  String subDomain;
  String key;
  String value;             // the encrypted text as stored
  String plainValue;        // empty when read; the vault manager keeps a decrypted value here
  bool considered = false;  // false when read; the vault manager marks matched records
};

// In the order SQLite returned the rows.
using KsmRecordList = std::vector<KsmRecord>;
