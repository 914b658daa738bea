#include "location_test_support.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "brumeutils/utf.h"
#include "vault/ksm_location.h"

namespace locationtest {
namespace {

namespace fs = std::filesystem;

void exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << sql << ": " << (message ? message : "");
}

std::string quoted(const std::string& value) { return "'" + value + "'"; }

}  // namespace

LocationTest::LocationTest() : fault_(&platform::defaultEnv()), envOverride_(&fault_) {
  ksm_forgetRefusedLinksForTesting();
}

LocationTest::~LocationTest() { ksm_forgetRefusedLinksForTesting(); }

void LocationTest::switchOn() {
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE",
                             "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", "Enabled", "1");
}

std::string LocationTest::makeVault(const std::string& relative, const std::string& value) {
  const std::string file = path(relative);
  sandbox().makeDirectories(fs::path(relative).parent_path().string());
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  exec(db, kTables);
  exec(db, insertRow(value));
  sqlite3_close(db);
  return sandbox().readFile(relative);
}

std::string insertRow(const std::string& value) {
  return "INSERT INTO ksm_data_v2 VALUES ('Mirv', 'app', " + quoted(value) + ", " + quoted(value) +
         ")";
}

void addRow(const std::string& absolutePath, const std::string& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(absolutePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  exec(db, insertRow(value));
  sqlite3_close(db);
}

void writeAndDie(const std::string& absolutePath) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(absolutePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN;", nullptr, nullptr, nullptr);
  for (int i = 0; i < 2000; ++i) {
    const std::string row = insertRow(std::to_string(i) + std::string(500, 'x'));
    sqlite3_exec(db, row.c_str(), nullptr, nullptr, nullptr);
  }
  _exit(0);
}

std::vector<std::string> LocationTest::rows(const std::string& relative) {
  return rowsAt(path(relative));
}

std::vector<std::string> rowsAt(const std::string& absolutePath) {
  std::vector<std::string> result;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(absolutePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT value FROM ksm_data_v2 ORDER BY rowid",
        [](void* out, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

platform::PathInfo LocationTest::info(const std::string& relative) {
  return platform::defaultEnv().pathInfo(path(relative));
}

std::string LocationTest::linkTarget(const std::string& relative) {
  std::string target;
  if (!platform::defaultEnv().readLink(path(relative), &target)) return "(not a link)";
  return target;
}

std::vector<std::string> LocationTest::snapshot() {
  std::vector<std::string> entries;
  for (const char* top : {"data", "config"}) {
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(path(top), fs::directory_options::none)) {
      const std::string name = entry.path().string().substr(sandbox().root().size());
      if (entry.is_symlink()) {
        entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
      } else if (entry.is_regular_file()) {
        entries.push_back(name + " = " + sandbox().readFile(name.substr(1)));
      } else {
        entries.push_back(name + "/");
      }
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> LocationTest::namesIn(const std::string& relativeFolder) {
  std::vector<std::string> names;
  if (!sandbox().exists(relativeFolder)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path(relativeFolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace locationtest
