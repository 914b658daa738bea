#pragma once
// ReadOnlyVault: a connection that can only read a vault file. The file is opened through
// a "mode=ro" URI with SQLITE_OPEN_READONLY and the connection is made query-only, so that
// nothing (no schema upgrade, no repair, no rollback of a hot journal) ever writes the file
// or makes a journal beside it. Owns its connection; closed by the destructor.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brumeutils/strings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavvault {

// One row of ksm_data_v2 or ksm_data. |value| is the stored (encrypted) text, lent to the
// visitor for the length of the call and never kept.
struct StoredRow {
  String domain;
  String subDomain;
  String key;
  String value;
};

class ReadOnlyVault {
 public:
  // Opens the file at |path| (links followed). Null, with a one-line |reason| naming the
  // path, when there is no such file or SQLite cannot open it. A file that is not a
  // database opens here and fails at its first read.
  static std::unique_ptr<ReadOnlyVault> open(const std::string& path, std::string* reason);
  ~ReadOnlyVault();
  ReadOnlyVault(const ReadOnlyVault&) = delete;
  ReadOnlyVault& operator=(const ReadOnlyVault&) = delete;

  // The connection, still owned by this object; it must not be closed by a borrower.
  sqlite3* connection() const { return connection_; }
  // The file opened: |path| with every link resolved.
  const std::string& path() const { return path_; }

  // Each reader returns false with a one-line |reason| when the file cannot be read (not
  // a database, damaged, locked, a hot journal that only a writer could roll back).

  // Whether the file has a table named |name|.
  bool hasTable(const std::string& name, bool* present, std::string* reason);
  // The value of the ksm_meta row |key|; nullopt when the row is absent. REQUIRES: the
  // table ksm_meta exists.
  bool metaValue(const std::string& key, std::optional<String>* value, std::string* reason);
  // Whether ksm_user holds a row |key|. REQUIRES: the table ksm_user exists.
  bool hasUserRow(const std::string& key, bool* present, std::string* reason);
  // Calls |visit| for each row of the record table |table|, in the order stored.
  bool forEachRow(const std::string& table, const std::function<void(const StoredRow&)>& visit,
                  std::string* reason);

 private:
  ReadOnlyVault(sqlite3* connection, std::string path)
      : connection_(connection), path_(std::move(path)) {}
  // Prepares |sql|, binds |texts| as parameters 1..n and hands every row to |row|.
  bool query(const std::string& sql, const std::vector<std::string>& texts,
             const std::function<void(sqlite3_stmt*)>& row, std::string* reason);
  std::string failure(const char* what) const;

  sqlite3* connection_;
  const std::string path_;
};

}  // namespace tavvault
