// The floor of a fresh process's first encrypted read: a process that opens the SQLite file
// given as its argument (a file of the vault's own tables), makes the select a read makes
// and decrypts the value with AES as the vault does (the crypt engine, a fixed key), then
// ends. Exit status 0 when the value decrypted, and the microseconds from the open to the
// end of the decryption written to its standard output. Started by bench_first_operation
// for each sample, in turn with the host process.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "crypto/crypt_engine.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* select = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "SELECT * FROM ksm_data_v2 WHERE domain=? AND subDomain=? AND "
                                "key=?",
                                -1, &select, nullptr) == SQLITE_OK;
  const char* const fields[] = {"Mirv", "bench", "default.first"};
  for (int i = 0; ok && i < 3; ++i) {
    ok = sqlite3_bind_text(select, i + 1, fields[i], -1, SQLITE_STATIC) == SQLITE_OK;
  }
  ok = ok && sqlite3_step(select) == SQLITE_ROW;
  String cipher;
  if (ok) cipher = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
  sqlite3_finalize(select);
  sqlite3_close(db);
  CryptEngine engine;
  String plain;
  ok = ok && engine.initialise(String(32, 'K')) && engine.decrypt(cipher, plain) == kCryptSuccess;
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.1f\n", std::chrono::duration<double, std::micro>(end - start).count());
  return ok ? 0 : 1;
}
