// A host process that lives for one vault operation, as a host started for one task does:
// it loads the built library (dlopen), initialises it, sends one encrypted "GetValue" (or,
// with "set", the "SetValue" that stores the value read later) and finalises it. Exit
// status 0 when the answer was the expected one, and the microseconds from initialize to
// the end of finalize written to its standard output. Started by bench_first_operation for
// each sample; its environment (HOME, XDG_*, TMPDIR) is the benchmark's sandbox.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tavprefs/extension.h"

namespace {

using Text = std::u16string;

const tavprefs_char* wide(const Text& text) {
  return reinterpret_cast<const tavprefs_char*>(text.c_str());
}

// The host's log function, as a host passes one; it keeps no line.
void TAVPREFS_CALL hostLog(int32_t level, const tavprefs_char* component,
                           const tavprefs_char* className, const tavprefs_char* context1,
                           const tavprefs_char* context2, const tavprefs_char* format, ...) {
  (void)level, (void)component, (void)className, (void)context1, (void)context2, (void)format;
}

const Text kValue = u"a secret value read by a fresh process";
const Text kSetBody = u"<tavprefs><appID>bench</appID><key>first</key><value>" + kValue +
                      u"</value><encrypted>true</encrypted><global>true</global></tavprefs>";
const Text kGetBody =
    u"<tavprefs><appID>bench</appID><key>first</key><default>none</default>"
    u"<encrypted>true</encrypted><global>true</global></tavprefs>";

}  // namespace

int main(int argc, char** argv) {
  const bool set = argc > 1 && std::strcmp(argv[1], "set") == 0;
  void* library = dlopen(TAVPREFS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 2;
  auto initialize = reinterpret_cast<TavPrefsInitializeFunction>(dlsym(library, "initialize"));
  auto processMessage =
      reinterpret_cast<TavPrefsProcessMessageFunction>(dlsym(library, "processMessage"));
  auto finalize = reinterpret_cast<TavPrefsFinalizeFunction>(dlsym(library, "finalize"));
  if (initialize == nullptr || processMessage == nullptr || finalize == nullptr) return 2;
  const Text startup =
      u"<CommandLineArguments><appletID>bench</appletID><appletVersion>1</appletVersion>"
      u"<appletInstanceID>bench-1</appletInstanceID><appletDIR>/tmp</appletDIR>"
      u"<isHighDPI>0</isHighDPI></CommandLineArguments>";
  HostInitRecord init = {};
  init.logCallback = hostLog;
  const auto start = std::chrono::steady_clock::now();
  if (initialize(wide(startup), &init) != 1) return 3;

  Text empty, kind = u"Core", name = set ? u"SetValue" : u"GetValue";
  HostRequestRecord record;
  std::memset(&record, 0, sizeof record);
  record.version = 3;
  record.targetKind = wide(kind);
  record.targetAppletID = record.targetAppletVersion = record.targetProcessor =
      record.senderAppletID = record.senderAppletVersion = record.senderInstanceID =
          record.extraText = wide(empty);
  record.messageName = wide(name);
  record.messageBody = wide(set ? kSetBody : kGetBody);
  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = processMessage(&record, &release);
  const Text got = answer ? Text(reinterpret_cast<const char16_t*>(answer)) : Text();
  if (release != nullptr) release(const_cast<tavprefs_char*>(answer));
  finalize(wide(empty));
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.1f\n", std::chrono::duration<double, std::micro>(end - start).count());
  return got == (set ? Text(u"Success") : kValue) ? 0 : 1;
}
