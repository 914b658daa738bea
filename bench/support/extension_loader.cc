#include "support/extension_loader.h"

#include <dlfcn.h>

#include <cstring>

#include "support/bench_sandbox.h"

namespace bench {

const tavprefs_char* wide(const Text& text) {
  return reinterpret_cast<const tavprefs_char*>(text.c_str());
}

Request::Request(Text name, Text body) : name_(std::move(name)), body_(std::move(body)) {
  std::memset(&record_, 0, sizeof record_);
  record_.version = 3;
  record_.targetKind = wide(kind_);
  record_.targetAppletID = record_.targetAppletVersion = record_.targetProcessor =
      record_.senderAppletID = record_.senderAppletVersion = record_.senderInstanceID =
          record_.extraText = wide(empty_);
  record_.messageName = wide(name_);
  record_.messageBody = wide(body_);
}

namespace {

// The host's log function, as a host passes one: it is handed every line and keeps those
// at its level (none here, so that only the extension's side is timed).
void TAVPREFS_CALL hostLog(int32_t level, const tavprefs_char* component,
                           const tavprefs_char* className, const tavprefs_char* context1,
                           const tavprefs_char* context2, const tavprefs_char* format, ...) {
  static volatile int32_t lines = 0;
  lines = lines + 1;
  (void)level, (void)component, (void)className, (void)context1, (void)context2, (void)format;
}

}  // namespace

Extension& Extension::get() {
  static Extension* extension = load();
  return *extension;
}

Text Extension::send(const Text& name, const Text& body) {
  Text empty, kind = u"Core";
  HostRequestRecord record;
  std::memset(&record, 0, sizeof record);
  record.version = 3;
  record.targetKind = wide(kind);
  record.targetAppletID = record.targetAppletVersion = record.targetProcessor =
      record.senderAppletID = record.senderAppletVersion = record.senderInstanceID =
          record.extraText = wide(empty);
  record.messageName = wide(name);
  record.messageBody = wide(body);
  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = processMessage(&record, &release);
  Text text = answer ? Text(reinterpret_cast<const char16_t*>(answer)) : Text();
  if (release != nullptr) release(const_cast<tavprefs_char*>(answer));
  return text;
}

bool Extension::sendExpecting(const Request& request, const Text& expected) {
  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = processMessage(request.record(), &release);
  const bool same = answer != nullptr &&
                    std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(answer)) ==
                        expected.size() &&
                    std::memcmp(answer, expected.data(), expected.size() * sizeof(char16_t)) == 0;
  if (release != nullptr) release(const_cast<tavprefs_char*>(answer));
  return same;
}

Extension* Extension::load() {
  BenchSandbox::makeDirectories(BenchSandbox::current()->dataHome() + "/Varnell/Brume");
  auto* extension = new Extension();
  void* library = dlopen(TAVPREFS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return extension;
  auto initialize = reinterpret_cast<TavPrefsInitializeFunction>(dlsym(library, "initialize"));
  extension->processMessage =
      reinterpret_cast<TavPrefsProcessMessageFunction>(dlsym(library, "processMessage"));
  const Text startup =
      u"<CommandLineArguments><appletID>bench</appletID><appletVersion>1</appletVersion>"
      u"<appletInstanceID>bench-1</appletInstanceID><appletDIR>/tmp</appletDIR>"
      u"<isHighDPI>0</isHighDPI></CommandLineArguments>";
  HostInitRecord record = {};
  record.logCallback = hostLog;
  if (initialize == nullptr || initialize(wide(startup), &record) != 1) {
    extension->processMessage = nullptr;
  }
  return extension;
}

}  // namespace bench
