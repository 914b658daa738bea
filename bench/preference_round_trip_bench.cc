// Preference documents are small and are read (GetValue) or read and rewritten whole
// (SetValue) on every operation, with no cache. These benchmarks time one operation on a
// document of 10 and of 1000 properties: through the preference store, and through the
// "SetValue" / "GetValue" commands, request body parsing and host log lines included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "brumeutils/string_utils.h"
#include "config/host_log.h"
#include "prefs/preference_commands.h"
#include "prefs/preference_documents.h"
#include "prefs/preference_store.h"
#include "support/bench_sandbox.h"

namespace {

// A host that drops every line (after hostLog has formatted it).
void dropHostLine(int, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                  const char16_t*, ...) {}

NativeString keyAt(int64_t index) { return u"property" + brume::toNative(std::to_string(index)); }
NativeString valueAt(int64_t index) {
  return u"value of property " + brume::toNative(std::to_string(index)) + u", some text";
}

// The application whose global document holds |count| properties, made on first use
// (written through the store, so the document has the store's own shape). "" on failure.
NativeString appWithProperties(int64_t count) {
  static std::map<int64_t, NativeString> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;

  NativeString appID;
  NativeString folder;
  if (made.empty()) {
    prefs::PreferenceStore::createInstance();
    std::atexit(&prefs::PreferenceStore::destroyInstance);
  }
  prefs::PreferenceStore* store = prefs::PreferenceStore::instance();
  if (store != nullptr && prefs::getPrefsFilePath(folder) &&
      bench::BenchSandbox::makeDirectories(brume::toUtf8(folder))) {
    brume::setHostLogFunction(&dropHostLine);
    appID = u"com.varnell.bench" + brume::toNative(std::to_string(count));
    for (int64_t i = 0; i < count && !appID.empty(); ++i) {
      if (store->setValue(appID, keyAt(i), valueAt(i), false, true, true) !=
          prefs::PreferenceStore::kWritten) {
        appID.clear();
      }
    }
  }
  made[count] = appID;
  return appID;
}

void BM_PrefsStoreGetValue(benchmark::State& state) {
  const NativeString appID = appWithProperties(state.range(0));
  if (appID.empty()) {
    state.SkipWithError("cannot write the preference document");
    return;
  }
  prefs::PreferenceStore* store = prefs::PreferenceStore::instance();
  const int64_t middle = state.range(0) / 2;
  const NativeString key = keyAt(middle);
  const NativeString expected = valueAt(middle);
  for (auto _ : state) {
    NativeString out;
    store->copyValue(appID, key, u"", out, false, true);
    if (out != expected) {
      state.SkipWithError("GetValue read another value");
      return;
    }
  }
}
BENCHMARK(BM_PrefsStoreGetValue)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PrefsStoreSetValue(benchmark::State& state) {
  const NativeString appID = appWithProperties(state.range(0));
  if (appID.empty()) {
    state.SkipWithError("cannot write the preference document");
    return;
  }
  prefs::PreferenceStore* store = prefs::PreferenceStore::instance();
  const NativeString key = keyAt(state.range(0) / 2);
  const NativeString values[] = {u"first value", u"second value"};
  int turn = 0;
  for (auto _ : state) {
    // Alternate, so that every write changes the document.
    if (store->setValue(appID, key, values[turn ^= 1], false, true, true) !=
        prefs::PreferenceStore::kWritten) {
      state.SkipWithError("SetValue failed");
      return;
    }
  }
}
BENCHMARK(BM_PrefsStoreSetValue)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

NativeString requestBody(const NativeString& appID, const NativeString& key,
                         const NativeString* value) {
  NativeString body = u"<tavprefs><appID>" + appID + u"</appID><key>" + key + u"</key>";
  if (value != nullptr) body += u"<value>" + *value + u"</value><persist>true</persist>";
  return body +
         u"<default>none</default><encrypted>false</encrypted><global>true</global>"
         u"</tavprefs>";
}

void BM_PrefsCommandRoundTrip(benchmark::State& state) {
  const NativeString appID = appWithProperties(state.range(0));
  if (appID.empty()) {
    state.SkipWithError("cannot write the preference document");
    return;
  }
  const NativeString key = keyAt(state.range(0) / 2);
  const NativeString values[] = {u"first value", u"second value"};
  const NativeString setBodies[] = {requestBody(appID, key, &values[0]),
                                    requestBody(appID, key, &values[1])};
  const NativeString getBody = requestBody(appID, key, nullptr);
  int turn = 0;
  for (auto _ : state) {
    turn ^= 1;
    const prefs::CommandAnswer set = prefs::setValueCommand(setBodies[turn]);
    const prefs::CommandAnswer get = prefs::getValueCommand(getBody);
    const bool written =
        set.fixedAnswer != nullptr && NativeString(set.fixedAnswer) == prefs::kAnswerSuccess;
    if (!written || get.text != values[turn]) {
      state.SkipWithError("the SetValue / GetValue round trip lost the value");
      return;
    }
  }
}
BENCHMARK(BM_PrefsCommandRoundTrip)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
