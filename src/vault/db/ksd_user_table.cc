// Saving and reading the seeds of the user key table.
#include "vault/db/ksd_user_table.h"

#include "crypto/disk_identity.h"
#include "crypto/machine_signature.h"
#include "log/logger.h"
#include "util/native_conversions.h"
#include "vault/db/ksd_sql_runner.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char kNoHandler[] = "Not saving keys since UserTableDataHandler instance creation failed";
constexpr char kNoStatement[] = "Error occured while generating SQL statement skiping adding";
constexpr char kInsertFailed[] =
    "Failed in setting value for key in ksd_setValueInUserTable with error as : %d";
constexpr char16_t kNoDiskSerial[] = u"Failed in key1 generation";
constexpr char kSaveAFailed[] = "Error occured in saving user key 1 : %d";
constexpr char kSaveBFailed[] = "Error occured in saving user key 2 : %d";
constexpr char kRandomSignature[] =
    "Machine signature is not from this machine's hardware, not saving it as user key 2";
constexpr char kReadNoHandler[] = "Unable to get UserTableDataHandler instance in ksd_getUserKeys";
constexpr char kSelectSeeds[] =
    "SELECT * FROM ksm_user WHERE key LIKE \"UIDA\" OR key LIKE \"UIDB\"";
constexpr char kNoRows[] = "OutKey size less than 1 in ksd_getUserKeys";
constexpr char16_t kNotConvertible[] = u"Unable to convert request code string to NativeString!";
constexpr char16_t kKey1Failed[] = u"Unable to generate internal key 1";
constexpr char16_t kKey2Failed[] = u"Unable to generate internal key 2";

// The seed of key1 as stored: the serial's UTF-8 text, one byte per character for the
// ASCII serials disks report. It is read back as UTF-8, so that the key derived from it is
// the key derived from the serial itself; empty when it cannot be converted.
String storedSerial(const NativeString& serial) {
  String out;
  if (!utilConvertNativeToString(serial, out)) out.clear();
  return out;
}

// The key of |seed|, or an empty key for an empty seed (a key of the user name alone
// would be the same for every machine).
bool keyOfSeed(CryptEngine& engine, const NativeString& seed, String& key) {
  if (seed.empty()) return true;
  return engine.generateUserKey(seed, key);
}

}  // namespace

KsdStatus ksd_setValueInUserTable(KsdSession& session, const String& key, const String& value) {
  Logger& log = processLogger();
  // The handler encrypts the seeds; without it nothing is stored.
  UserTableDataHandler* handler = UserTableDataHandler::instance();
  if (handler == nullptr) {
    log.error(kTag, "%s", kNoHandler);
    return kKsdErrFailed;
  }
  // The statement and its values for this seed.
  String sql;
  std::vector<String> values;
  if (!handler->generateSql(key, value, sql, values)) {
    log.error(kTag, "%s", kNoStatement);
    return kKsdErrFailed;
  }
  // A row already there is kept (insert-or-ignore).
  const KsdStatus status = ksd_runBoundStatement(session.connection, sql.c_str(), values, nullptr);
  if (status != kKsdSuccess) log.error(kTag, kInsertFailed, status);
  return status;
}

KsdStatus ksd_saveUserKeys(KsdSession& session) {
  Logger& log = processLogger();
  // Seed A: the serial of this machine's last disk.
  CryptEngine engine;
  String seedA;
  if (!fillDiskSerialListIfEmpty(/*usbOnly=*/false)) {
    log.warn(kWideTag, kNoDiskSerial);
  } else {
    seedA = storedSerial(diskSerials().back());
  }
  // Seed B: the machine signature. A random signature is not this machine's: stored, it would pin a
  // key that no process derives again.
  String seedB;
  engine.generateMachineSignatureKey(seedB, /*rawSignature=*/true);
  if (isRandomMachineSignature(seedB)) {
    log.warn(kTag, "%s", kRandomSignature);
    seedB.clear();
  }
  // An empty seed is refused by the handler and nothing is written.
  KsdStatus status = ksd_setValueInUserTable(session, kKsdUserKeyA, seedA);
  if (status != kKsdSuccess) log.error(kTag, kSaveAFailed, status);
  status = ksd_setValueInUserTable(session, kKsdUserKeyB, seedB);
  if (status != kKsdSuccess) log.error(kTag, kSaveBFailed, status);
  return status;
}

KsdStatus ksd_getUserKeys(KsdSession& session, std::vector<String>& output) {
  Logger& log = processLogger();
  // Keys already derived in this session are kept.
  if (!session.userKeyList.empty()) {
    output = session.userKeyList;
    return kKsdSuccess;
  }
  // The handler decrypts the seeds.
  UserTableDataHandler* handler = UserTableDataHandler::instance();
  if (handler == nullptr) {
    log.error(kTag, "%s", kReadNoHandler);
    return kKsdErrFailed;
  }
  // Read the stored seeds; none, no keys.
  KsmRecordList rows;
  const KsdStatus status = executeKsmDataSQLQuery(session.connection, kSelectSeeds, rows);
  if (status != kKsdSuccess) return status;
  if (rows.empty()) {
    log.info(kTag, "%s", kNoRows);
    return kKsdErrNotFound;
  }
  // Decrypt each seed.
  String seedA, seedB;
  for (const KsmRecord& row : rows) {
    if (row.key == kKsdUserKeyA) handler->decrypt(row.value, seedA);
    if (row.key == kKsdUserKeyB) handler->decrypt(row.value, seedB);
  }
  if (seedA.empty() && seedB.empty()) return kKsdErrNotFound;
  // The keys are derived from the seeds as native text.
  NativeString wideA, wideB;
  if (!utilConvertStringToNative(seedA, wideA) || !utilConvertStringToNative(seedB, wideB)) {
    log.error(kWideTag, kNotConvertible);
    return kKsdErrFailed;
  }
  // One key from each seed.
  CryptEngine engine;
  std::vector<String> keys(2);
  if (!keyOfSeed(engine, wideA, keys[0])) log.error(kWideTag, kKey1Failed);
  if (!keyOfSeed(engine, wideB, keys[1])) log.error(kWideTag, kKey2Failed);
  // At least one key, or none is kept.
  if (keys[0].empty() && keys[1].empty()) return kKsdErrFailed;
  output = keys;
  session.userKeyList = keys;
  return kKsdSuccess;
}
