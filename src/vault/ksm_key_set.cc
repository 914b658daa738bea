#include "vault/ksm_key_set.h"

#include <algorithm>
#include <mutex>

#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "log/logger.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_user_table.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char16_t kWideCryptTag[] = u"CryptEngine";
constexpr char kNoUserKeys[] = "Keys not generated from User data table, %d";
constexpr char kUserKeys[] = "Using Keys from user data table";
constexpr char16_t kKey1Failed[] = u"Failed in key1 generation";
constexpr char kKey1Found[] = "key1 found";
constexpr char16_t kKey2Failed[] = u"Failed in key2 generation";
constexpr char kKey2Found[] = "key2 found";
constexpr char16_t kKey3Failed[] = u"Failed in key3List generation";
constexpr char kKey3Found[] = "key3 found";
constexpr char16_t kDefaultKeyFailed[] = u"Failed in default key generation";

}  // namespace

void ksm_generateKeySet(KsdSession& session, bool userIdentityEnabled) {
  Logger& log = processLogger();
  // The keys are changed under the key lock, from those already made.
  CryptEngine engine;
  std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
  VaultKeys keys = vaultKeys();
  // With user identity, key 1 and key 2 come from the seeds stored in the file.
  if (userIdentityEnabled) {
    std::vector<String> userKeys;
    const KsdStatus status = ksd_getUserKeys(session, userKeys);
    if (status != kKsdSuccess) {
      log.trace(kTag, kNoUserKeys, status);
    } else {
      log.trace(kTag, "%s", kUserKeys);
      keys.key1 = userKeys[0];
      keys.key2 = userKeys[1];
    }
  }
  // The serials of this machine's disks.
  bool haveSerials = fillDiskSerialListIfEmpty(/*usbOnly=*/false);
  if (!haveSerials) log.warn(kWideTag, kKey1Failed);
  // Key 1, when the seeds gave none: from the last disk's serial.
  if (keys.key1.empty()) {
    if (!haveSerials) haveSerials = fillDiskSerialListIfEmpty(/*usbOnly=*/false);
    if (!haveSerials) {
      log.warn(kWideTag, kKey1Failed);
      log.warn(kWideCryptTag, kKey1Failed);
    } else if (!engine.generateUserKey(diskSerials().back(), keys.key1)) {
      log.warn(kWideCryptTag, kKey1Failed);
    } else {
      log.trace(kTag, "%s", kKey1Found);
    }
  }
  // Key 2, when the seeds gave none: from the machine signature.
  if (keys.key2.empty()) {
    if (!engine.generateMachineSignatureKey(keys.key2, /*rawSignature=*/false)) {
      keys.key2.clear();
      log.error(kWideCryptTag, kKey2Failed);
    } else {
      log.trace(kTag, "%s", kKey2Found);
    }
  }
  // The disk keys: made again only when the disks changed; a key already known is kept once.
  std::vector<String> fresh;
  const size_t serials = diskSerials().size();
  if (serials != 0 && serials == keys.key3SerialCount) {
    for (size_t i = 0; i < keys.key3List.size(); ++i) log.trace(kTag, "%s", kKey3Found);
  } else if (!engine.generateKey3List(fresh)) {
    log.error(kWideCryptTag, kKey3Failed);
  } else {
    for (const String& key : fresh) {
      if (std::find(keys.key3List.begin(), keys.key3List.end(), key) == keys.key3List.end()) {
        keys.key3List.push_back(key);
      }
    }
    keys.key3SerialCount = diskSerials().size();
    for (size_t i = 0; i < keys.key3List.size(); ++i) log.trace(kTag, "%s", kKey3Found);
  }
  // The default key, made once.
  if (keys.defaultKey.empty() && !engine.generateDefaultKey(keys.defaultKey)) {
    keys.defaultKey.clear();
    log.error(kWideCryptTag, kDefaultKeyFailed);
  }
  // Published for every session.
  setVaultKeys(keys);
}
