// tavvault, the built program, on vault files written here. The test derives the keys of
// the fake machine with the extension's own key set code in this process, encrypts the
// records with them, and checks that the program, seeing the same machine, names the key
// that opens each record, shows no value, seed or key, and never changes the file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"
#include "log/logger.h"
#include "support/fake_machine.h"
#include "support/sandbox.h"
#include "tool_run.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_session.h"
#include "vault/db/ksd_user_table.h"
#include "vault/ksm_key_set.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ToolRun;

// The program run: on Windows the tests' own build of tavvault, which sees the sandbox's
// folders, registry and fake machine as this process does (a program started there asks
// the system, which follows no variable of the sandbox's).
#ifdef TAVPREFS_TAVVAULT_PROGRAM
constexpr char kProgram[] = TAVPREFS_TAVVAULT_PROGRAM;
#else
constexpr char kProgram[] = "tavvault";
#endif
constexpr char kCurrent[] = "ksm_data_v2";
constexpr char kLegacy[] = "ksm_data";
constexpr char kSwitchKey[] = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";
const char* const kSerials[] = {"FIXED-SERIAL-0", "FIXED-SERIAL-1"};

// The test process's own log lines are of no interest here.
class SilentLogger : public Logger {
 public:
  bool levelEnabled(int) const override { return false; }
  void writeMessage(int, const NativeString&, const NativeString&) override {}
};

// A vault file written with SQLite directly: the extension's tables, without the mirror
// triggers, so that each table holds exactly the rows a test puts in it.
class TestVault {
 public:
  TestVault(const std::string& path, bool withUserTable) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
    run(kKsdCreateLegacyTable);
    run(kKsdCreateCurrentTable);
    run(kKsdCreateMetaTable);
    if (withUserTable) run(kKsdCreateUserTable);
    for (const char* row : {kKsdSchemaVersionRow, kKsdCompatibilityVersionRow}) {
      run(std::string(kKsdInsertOrReplace) + row + kKsdSchemaVersion + kKsdRowEnd);
    }
  }
  ~TestVault() { sqlite3_close(db_); }

  sqlite3* connection() const { return db_; }

  void run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }

  void runBound(const std::string& sql, const std::vector<std::string>& values) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    for (size_t i = 0; i < values.size(); ++i) {
      sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(),
                        static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    }
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sql;
    sqlite3_finalize(statement);
  }

  void addRecord(const std::string& table, const std::string& domain, const std::string& subDomain,
                 const std::string& key, const std::string& value) {
    runBound("INSERT INTO " + table + " VALUES (?, ?, ?, ?)", {domain, subDomain, key, value});
  }

 private:
  sqlite3* db_ = nullptr;
};

String encryptedWith(const String& key, const String& plain) {
  CryptEngine engine;
  EXPECT_TRUE(engine.initialise(key));
  String cipher;
  EXPECT_EQ(engine.encrypt(plain, cipher), kCryptSuccess);
  return cipher;
}

std::string hex(const std::string& bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 0xf];
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The text of the labelled line "label<blanks>text", or nullopt.
std::optional<std::string> labelled(const std::string& output, const std::string& label) {
  for (const std::string& line : linesOf(output)) {
    if (line.rfind(label + "  ", 0) != 0) continue;
    const size_t text = line.find_first_not_of(' ', label.size());
    return text == std::string::npos ? std::string() : line.substr(text);
  }
  return std::nullopt;
}

size_t characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xc0) != 0x80;
  return count;
}

// The record lines of a text report: those after the column heading.
std::vector<std::string> recordLines(const std::string& output, std::string* heading) {
  std::vector<std::string> lines = linesOf(output);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("table  ", 0) == 0) {
      *heading = lines[i];
      return std::vector<std::string>(lines.begin() + i + 1, lines.end());
    }
  }
  return {};
}

// |path| as both reports show it: a backslash (Windows' separator) doubled, so that it
// cannot be taken for the start of an escape.
std::string shownPath(const std::string& path) {
  std::string shown;
  for (char c : path) {
    shown += c;
    if (c == '\\') shown += c;
  }
  return shown;
}

void expectNoSecret(const std::string& output, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    EXPECT_EQ(output.find(secret), std::string::npos) << "shown: " << hex(secret, true);
  }
}

// The secrets of a key set: the keys themselves and their hex forms.
void addKeySecrets(const VaultKeys& keys, std::vector<std::string>* secrets) {
  std::vector<String> all = {keys.key1, keys.key2, keys.defaultKey};
  all.insert(all.end(), keys.key3List.begin(), keys.key3List.end());
  for (const String& key : all) {
    secrets->insert(secrets->end(), {key, hex(key, true), hex(key, false)});
  }
}

// A sandbox with a machine whose signature and two fixed disks give every key: key1 from
// the last disk, key3List one key per disk (so u0 differs from key1), key2, defaultKey.
class TavvaultTest : public testsupport::SandboxTest {
 protected:
  TavvaultTest() : machine_(sandbox().sysroot()), quiet_(&logger_) {
    machine_.addPciNetDevice({"0000:00:03.0"});
    machine_.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
    machine_.setDmi("BOARD-7", "SYSTEM-7");
    machine_.setCpuInfo("Example CPU @ 2.00GHz");
    machine_.addBlockDevice({"sda", kSerials[0]});
    machine_.addBlockDevice({"sdb", kSerials[1]});
    forgetProcessKeys();
  }
  ~TavvaultTest() override { forgetProcessKeys(); }

  // The key set the program derives on this machine: the same code, run in this process as
  // a fresh process would. |connection| lends the file whose user table is read.
  VaultKeys keysOf(sqlite3* connection, bool userIdentityEnabled) {
    clearVaultKeysForTesting();
    KsdSession session;
    session.connection = connection;
    session.userIdentityEnabled = userIdentityEnabled;
    ksm_generateKeySet(session, userIdentityEnabled);
    session.connection = nullptr;  // the test's own connection
    return vaultKeys();
  }

  // Sets the per-user identity switch's text; nullopt removes the value.
  void setIdentitySwitch(const std::optional<std::string>& text) {
    const std::string file =
        sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", kSwitchKey, "Enabled", text.value_or(""));
    if (!text) fs::remove(file);
  }

  ToolRun tavvault(const std::vector<std::string>& args) {
    return tooltest::runTool(sandbox(), kProgram, args);
  }

  std::string machineSignatureSeed() {
    CryptEngine engine;
    String signature;
    EXPECT_TRUE(engine.generateMachineSignatureKey(signature, /*rawSignature=*/true));
    return signature;
  }

 private:
  static void forgetProcessKeys() {
    clearVaultKeysForTesting();
    clearDiskSerialListForTesting();
    resetVaultCryptSettingsForTesting();
    UserTableDataHandler::resetForTesting();
  }

  testsupport::FakeMachine machine_;
  SilentLogger logger_;
  ScopedProcessLoggerOverride quiet_;
};

enum class Under { kKey1, kKey2, kFirstKey3, kDefaultKey, kNothing, kForeignKey, kNoCipher };

struct RecordCase {
  const char* domain;
  const char* key;
  Under under;
  const char* openedBy;
  const char* domainShown;  // in the text report
  const char* keyShown;
  const char* keyJson;  // inside the JSON string's quotes
};

const RecordCase kRecordCases[] = {
    {"app", "token-a1", Under::kKey1, "a1", "app", "token-a1", "token-a1"},
    {"app", "token-a2", Under::kKey2, "a2", "app", "token-a2", "token-a2"},
    {"app", "token-u0", Under::kFirstKey3, "u0", "app", "token-u0", "token-u0"},
    {"app", "token-default", Under::kDefaultKey, "default", "app", "token-default",
     "token-default"},
    {"app", "token-empty", Under::kNothing, "empty", "app", "token-empty", "token-empty"},
    {"app", "token-elsewhere", Under::kForeignKey, "none", "app", "token-elsewhere",
     "token-elsewhere"},
    {"app", "token-garbage", Under::kNoCipher, "none", "app", "token-garbage", "token-garbage"},
    // Names are shown, escaped so that they cannot break a line or the JSON syntax.
    {"Ünïcode", "tab\there \"q\" back\\slash\x01", Under::kKey2, "a2", "Ünïcode",
     "tab\\x09here \"q\" back\\\\slash\\x01", "tab\\there \\\"q\\\" back\\\\slash\\u0001"},
};

// The stored text of |plain| as the case says: encrypted under one of |keys|, under a key of
// no machine here, nothing at all, or a text that is no cipher text.
String storedValue(Under under, const VaultKeys& keys, const String& plain) {
  switch (under) {
    case Under::kKey1:
      return encryptedWith(keys.key1, plain);
    case Under::kKey2:
      return encryptedWith(keys.key2, plain);
    case Under::kFirstKey3:
      return encryptedWith(keys.key3List[0], plain);
    case Under::kDefaultKey:
      return encryptedWith(keys.defaultKey, plain);
    case Under::kNothing:
      return String();
    case Under::kForeignKey:
      return encryptedWith(String(32, 'z'), plain);
    case Under::kNoCipher:
      break;
  }
  return "not a cipher text: " + plain;
}

struct WrittenRecord {
  const RecordCase* record;
  std::string table;
  std::string stored;
};

TEST_F(TavvaultTest, NamesTheKeyThatOpensEachRecordAndShowsNoSecret) {
  const VaultKeys keys = keysOf(nullptr, false);
  ASSERT_FALSE(keys.key1.empty());
  ASSERT_FALSE(keys.key2.empty());
  ASSERT_EQ(keys.key3List.size(), 2u);
  ASSERT_NE(keys.key3List[0], keys.key1);
  ASSERT_FALSE(keys.defaultKey.empty());

  std::vector<std::string> secrets = {kSerials[0], kSerials[1], machineSignatureSeed()};
  addKeySecrets(keys, &secrets);
  std::vector<WrittenRecord> written;
  const std::string path = sandbox().path("tmp/ksm.db");
  {
    TestVault vault(path, /*withUserTable=*/false);
    for (const char* table : {kCurrent, kLegacy}) {
      for (const RecordCase& record : kRecordCases) {
        const String plain = std::string(table) + "/" + record.key + "/the saved secret";
        const String stored = storedValue(record.under, keys, plain);
        vault.addRecord(table, record.domain, "secrets", record.key, stored);
        written.push_back({&record, table, stored});
        secrets.insert(secrets.end(), {plain, stored});
      }
    }
  }
  // Key derivation logs at TRACE: the lines reach the log file, never the report.
  sandbox().writeFile("tmp/Korrin.trace", "");

  // Without a user table, per-user identity falls back to this machine's keys.
  for (bool identity : {false, true}) {
    SCOPED_TRACE(identity ? "identity on" : "identity off");
    setIdentitySwitch(identity ? std::optional<std::string>("1") : std::nullopt);

    const ToolRun text = tavvault({"inspect", "--file", path});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(labelled(text.out, "file"), shownPath(path));
    EXPECT_EQ(labelled(text.out, "per-user identity"), identity ? "on" : "off");
    EXPECT_EQ(labelled(text.out, "keys tried"), "a1 a2 u0 u1 default");
    EXPECT_EQ(labelled(text.out, "machine-bound key"), "yes");
    EXPECT_EQ(labelled(text.out, "tables"),
              "ksm_data yes, ksm_data_v2 yes, ksm_meta yes, ksm_user no");
    EXPECT_EQ(labelled(text.out, "schema_version"), "1");
    EXPECT_EQ(labelled(text.out, "schema_compatibility_version"), "1");
    EXPECT_EQ(labelled(text.out, "user key rows"), "UIDA no, UIDB no");
    std::string heading;
    const std::vector<std::string> lines = recordLines(text.out, &heading);
    ASSERT_EQ(lines.size(), written.size()) << text.out;
    const size_t openerColumn = characters(heading.substr(0, heading.find("opened by")));
    for (size_t i = 0; i < written.size(); ++i) {
      const RecordCase& record = *written[i].record;
      const std::string& line = lines[i];
      SCOPED_TRACE(line);
      EXPECT_EQ(line.rfind(written[i].table + " ", 0), 0u);
      for (const std::string& cell :
           {std::string(record.domainShown), std::string("secrets"), std::string(record.keyShown),
            std::to_string(written[i].stored.size())}) {
        EXPECT_NE(line.find("  " + cell + "  "), std::string::npos) << cell;
      }
      const std::string opener = "  " + std::string(record.openedBy);
      ASSERT_GE(line.size(), opener.size());
      EXPECT_EQ(line.substr(line.size() - opener.size()), opener);
      // Aligned: every opener starts under the heading's.
      EXPECT_EQ(characters(line.substr(0, line.size() - opener.size() + 2)), openerColumn);
    }

    const ToolRun json = tavvault({"inspect", "--json", "--file", path});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line";
    EXPECT_EQ(json.out.rfind("{\"file\":\"" + shownPath(path) +
                                 "\",\"userIdentity\":" + (identity ? "true" : "false") +
                                 ",\"keys\":[\"a1\",\"a2\",\"u0\",\"u1\",\"default\"],"
                                 "\"machineBoundKey\":true,",
                             0),
              0u)
        << json.out;
    EXPECT_NE(json.out.find("\"tables\":{\"ksm_data\":true,\"ksm_data_v2\":true,"
                            "\"ksm_meta\":true,\"ksm_user\":false}"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"schemaVersions\":{\"schema_version\":\"1\","
                            "\"schema_compatibility_version\":\"1\"}"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"userKeyRows\":{\"UIDA\":false,\"UIDB\":false}"), std::string::npos);
    std::string records;
    for (const WrittenRecord& entry : written) {
      const RecordCase& record = *entry.record;
      records += std::string(records.empty() ? "" : ",") + "{\"table\":\"" + entry.table +
                 "\",\"domain\":\"" + record.domain + "\",\"subDomain\":\"secrets\",\"key\":\"" +
                 record.keyJson + "\",\"length\":" + std::to_string(entry.stored.size()) +
                 ",\"openedBy\":\"" + record.openedBy + "\"}";
    }
    EXPECT_NE(json.out.find("\"records\":[" + records + "]}\n"), std::string::npos) << json.out;

    for (const ToolRun* run : {&text, &json}) {
      expectNoSecret(run->out + run->err, secrets);
      EXPECT_EQ(run->out.find("key2 found"), std::string::npos);
      EXPECT_EQ(run->out.find("[TRACE]"), std::string::npos);
    }
  }
  const std::string log = sandbox().readFile("tmp/Quillane/Pexa/Korrin.log");
  const std::u16string logText(reinterpret_cast<const char16_t*>(log.data()), log.size() / 2);
  const std::string logLines = brume::utf16ToUtf8(logText);
  EXPECT_NE(logLines.find("key2 found"), std::string::npos);
  // The keys that do not open a record are reported, but as the normal case they are here.
  std::istringstream lines(logLines);
  size_t trialLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CryptEngine") == std::string::npos) continue;
    ++trialLines;
    EXPECT_EQ(line.find("WARN"), std::string::npos) << line;
  }
  EXPECT_GT(trialLines, 0u) << logLines;
}

struct SwitchCase {
  std::optional<std::string> text;
  bool on;
};

// With per-user identity on, key1 and key2 are the user table's, whatever this machine's
// hardware gives; off (absent or any other text), they are the hardware's.
TEST_F(TavvaultTest, WithPerUserIdentityKey1AndKey2ComeFromTheUserTable) {
  const std::string path = sandbox().path("tmp/roaming-ksm.db");
  const std::vector<std::pair<std::string, String>> seeds = {
      {kKsdUserKeyA, "DISK-OF-THE-FIRST-MACHINE"},
      {kKsdUserKeyB, "SIGNATURE-OF-FIRST-MACHINE-0123"}};
  std::vector<std::string> secrets = {seeds[0].second, seeds[1].second};
  VaultKeys hardware, seeded;
  std::map<std::string, size_t> storedLength;
  {
    TestVault vault(path, /*withUserTable=*/true);
    UserTableDataHandler* handler = UserTableDataHandler::instance();
    ASSERT_NE(handler, nullptr);
    for (const auto& seed : seeds) {
      String sql;
      std::vector<String> values;
      ASSERT_TRUE(handler->generateSql(seed.first, seed.second, sql, values));
      vault.runBound(sql, values);
      secrets.push_back(values[1]);
    }
    seeded = keysOf(vault.connection(), true);
    hardware = keysOf(nullptr, false);
    ASSERT_FALSE(seeded.key1.empty());
    ASSERT_FALSE(seeded.key2.empty());
    ASSERT_NE(seeded.key1, hardware.key1);
    ASSERT_NE(seeded.key2, hardware.key2);
    const std::vector<std::pair<std::string, String>> records = {{"seeded-key1", seeded.key1},
                                                                 {"seeded-key2", seeded.key2},
                                                                 {"hardware-key1", hardware.key1},
                                                                 {"hardware-key2", hardware.key2}};
    for (const auto& record : records) {
      const String plain = std::string(record.first) + " saved secret";
      const String stored = encryptedWith(record.second, plain);
      vault.addRecord(kCurrent, "app", "secrets", record.first, stored);
      storedLength[record.first] = stored.size();
      secrets.insert(secrets.end(), {plain, stored});
    }
  }
  addKeySecrets(seeded, &secrets);
  addKeySecrets(hardware, &secrets);

  const SwitchCase cases[] = {{std::nullopt, false}, {"0", false}, {"yes", false}, {"1", true}};
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    setIdentitySwitch(c.text);
    // On, the hardware's key1 (of the last disk) is still reached as key3List's u1.
    const std::vector<std::pair<std::string, std::string>> expected =
        c.on ? std::vector<std::pair<std::string, std::string>>{{"seeded-key1", "a1"},
                                                                {"seeded-key2", "a2"},
                                                                {"hardware-key1", "u1"},
                                                                {"hardware-key2", "none"}}
             : std::vector<std::pair<std::string, std::string>>{{"seeded-key1", "none"},
                                                                {"seeded-key2", "none"},
                                                                {"hardware-key1", "a1"},
                                                                {"hardware-key2", "a2"}};
    const ToolRun text = tavvault({"inspect", "--file", path});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(labelled(text.out, "user key rows"), "UIDA yes, UIDB yes");
    EXPECT_EQ(labelled(text.out, "tables"),
              "ksm_data yes, ksm_data_v2 yes, ksm_meta yes, ksm_user yes");
    std::string heading;
    const std::vector<std::string> lines = recordLines(text.out, &heading);
    ASSERT_EQ(lines.size(), expected.size()) << text.out;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NE(lines[i].find("  " + expected[i].first + "  "), std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].rfind(' ') + 1), expected[i].second) << lines[i];
    }

    const ToolRun json = tavvault({"inspect", "--file", path, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find(std::string("\"userIdentity\":") + (c.on ? "true" : "false")),
              std::string::npos);
    EXPECT_NE(json.out.find("\"userKeyRows\":{\"UIDA\":true,\"UIDB\":true}"), std::string::npos);
    for (const auto& record : expected) {
      EXPECT_NE(json.out.find("\"key\":\"" + record.first +
                              "\",\"length\":" + std::to_string(storedLength[record.first]) +
                              ",\"openedBy\":\"" + record.second + "\"}"),
                std::string::npos)
          << record.first;
    }
    expectNoSecret(text.out + text.err + json.out + json.err, secrets);
  }
}

// Everything in the file's folder: names, bytes and modification times.
std::map<std::string, std::pair<std::string, fs::file_time_type>> folderState(
    const std::string& folder) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> state;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    state[entry.path().filename().string()] = {tooltest::readAll(entry.path().string()),
                                               fs::last_write_time(entry.path())};
  }
  return state;
}

TEST_F(TavvaultTest, TheFileIsOnlyRead) {
  const std::string folder = sandbox().path("data/Varnell/Brume");
  sandbox().makeDirectories("data/Varnell/Brume");
  const std::string path = folder + "/ksm.db";
  {
    // A legacy file (no current table): the extension would upgrade it at its next open.
    TestVault vault(path, /*withUserTable=*/false);
    vault.run("DROP TABLE ksm_data_v2");
    vault.addRecord(kLegacy, "app", "secrets", "token",
                    encryptedWith(keysOf(nullptr, false).key2, "x"));
  }
  // Back-dated, so that any write would show in the time even within the same second.
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
  const auto before = folderState(folder);

  setIdentitySwitch("1");
  const ToolRun text = tavvault({"inspect", "--file", path});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(labelled(text.out, "tables"),
            "ksm_data yes, ksm_data_v2 no, ksm_meta yes, ksm_user no");
  const ToolRun json = tavvault({"inspect", "--file", path, "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"openedBy\":\"a2\""), std::string::npos) << json.out;
  // Without --file: the file the extension would open now, still without moving it to
  // the roaming profile.
  const ToolRun byDefault = tavvault({"inspect"});
  EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out, text.out);
  EXPECT_FALSE(sandbox().exists("config/Varnell/Brume"));
  // No journal, no upgrade, no user table, no seeds: the folder is as it was.
  EXPECT_EQ(folderState(folder), before);
}

// A machine whose facts cannot be read has no machine-bound key: the header says that its
// values are protected by the user's default key alone, and they open with "default".
TEST_F(TavvaultTest, WithoutMachineFactsTheHeaderNamesTheDefaultKeyOnly) {
  const std::string path = sandbox().path("plain.db");
  fs::remove_all(sandbox().sysroot() + "/sys");
  const VaultKeys keys = keysOf(nullptr, false);
  ASSERT_TRUE(keys.key2.empty());
  {
    TestVault vault(path, /*withUserTable=*/false);
    vault.addRecord(kCurrent, "app", "secrets", "token", encryptedWith(keys.defaultKey, "x"));
  }
  const ToolRun text = tavvault({"inspect", "--file", path});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(labelled(text.out, "machine-bound key"),
            "no: encrypted values on this machine are protected by the user's default key only");
  std::string heading;
  const std::vector<std::string> lines = recordLines(text.out, &heading);
  ASSERT_EQ(lines.size(), 1u) << text.out;
  EXPECT_EQ(lines[0].substr(lines[0].size() - 9), "  default");
  const ToolRun json = tavvault({"inspect", "--json", "--file", path});
  EXPECT_NE(json.out.find("\"machineBoundKey\":false,"), std::string::npos) << json.out;
}

TEST_F(TavvaultTest, WithoutAVaultAtTheDefaultLocationNothingIsMade) {
  const ToolRun run = tavvault({"inspect"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
}

// A copy of a file taken while a transaction of another connection had spilled into it,
// with that transaction's journal beside it: a hot journal that a writer would roll back.
void makeHotJournal(const testsupport::Sandbox& sandbox, const std::string& relative) {
  const std::string writerPath = sandbox.path("tmp/writer.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(writerPath.c_str(), &db), SQLITE_OK);
  const std::string fill =
      std::string(kKsdCreateLegacyTable) +
      "PRAGMA cache_size=1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
      "n WHERE i < 2000) INSERT INTO ksm_data SELECT 'd', 's', 'k' || i, hex(randomblob(200)) "
      "FROM n;";
  EXPECT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_GT(fs::file_size(writerPath + "-journal"), 0u);
  fs::copy_file(writerPath, sandbox.path(relative));
  fs::copy_file(writerPath + "-journal", sandbox.path(relative + "-journal"));
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void makeSqliteFile(const testsupport::Sandbox& sandbox, const std::string& relative,
                    const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(sandbox.path(relative).c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct BadFileCase {
  const char* name;
  std::function<void(const testsupport::Sandbox&)> make;  // makes data/bad/vault.db (or not)
  const char* reason;
};

TEST_F(TavvaultTest, AMissingOrNonVaultFileFailsWithOneLineAndIsLeftAlone) {
  const BadFileCase cases[] = {
      {"missing", [](const testsupport::Sandbox&) {}, "no such file"},
      {"random bytes",
       [](const testsupport::Sandbox& s) {
         std::mt19937 random(7);
         std::string bytes(4096, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         s.writeFile("data/bad/vault.db", bytes);
       },
       "not a SQLite database"},
      {"empty file", [](const testsupport::Sandbox& s) { s.writeFile("data/bad/vault.db", ""); },
       "not a vault database"},
      {"other tables",
       [](const testsupport::Sandbox& s) {
         makeSqliteFile(s, "data/bad/vault.db", "CREATE TABLE other (x TEXT)");
       },
       "not a vault database"},
      {"current table only",
       [](const testsupport::Sandbox& s) {
         makeSqliteFile(s, "data/bad/vault.db", kKsdCreateCurrentTable);
       },
       "not a vault database"},
      {"a folder", [](const testsupport::Sandbox& s) { s.makeDirectories("data/bad/vault.db"); },
       "not a file"},
      {"hot journal", [](const testsupport::Sandbox& s) { makeHotJournal(s, "data/bad/vault.db"); },
       "unfinished transaction"},
  };
  // In a folder of their own, apart from the log and the program's captured output.
  sandbox().makeDirectories("data/bad");
  const std::string folder = sandbox().path("data/bad");
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directory(folder);
    c.make(sandbox());
    const auto before = folderState(folder);
    for (const char* format : {"", "--json"}) {
      std::vector<std::string> args = {"inspect", "--file", folder + "/vault.db"};
      if (*format) args.push_back(format);
      const ToolRun run = tavvault(args);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("tavvault: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    EXPECT_EQ(folderState(folder), before);
  }
}

TEST_F(TavvaultTest, HelpAndUsageErrors) {
  const ToolRun help = tavvault({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: tavvault inspect [--file PATH] [--json]\n", 0), 0u) << help.out;
  EXPECT_EQ(tavvault({"inspect", "--help"}).exitCode, 0);

  // The whole usage is for --help; a mistake gets one line.
  const ToolRun bare = tavvault({});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, "tavvault: no command given (see tavvault --help)\n");

  const std::string file = sandbox().path("tmp/ksm.db");
  const std::vector<std::vector<std::string>> usage = {
      {"bogus"},
      {"inspect", "--file"},
      {"inspect", "--file", ""},
      {"inspect", "--file", file, "extra"},
      {"inspect", "--file", file, "--file", file},
      {"inspect", "--frobnicate", "--file", file},
      {"inspect", "--file", file, "--json", "-x\nsecond line"},
  };
  for (const std::vector<std::string>& args : usage) {
    const ToolRun run = tavvault(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tavvault: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
