/*
 * Drives one extension library from loading to its closing call. open() loads it, finds its three
 * entry points and initialises it with the start-up document and this program's callbacks; the
 * caller gets a session only if all of that worked. Requests then go through sendNative(), which
 * send() wraps in UTF-8 conversion, and the destructor finalises. Texts cross the boundary as
 * pointers to zero-terminated UTF-16, so the strings behind them must live through the call.
 */
#include "extension_session.h"

#include "brumeutils/string_utils.h"
#include "host_callbacks.h"
#include "host_options.h"
#include "library_loader.h"
#include "library_location.h"
#include "platform/env.h"
#include "platform/path.h"
#include "startup_document.h"

namespace {

constexpr char16_t kFinalizeText[] = u"prefs-host exit";
// The requests go to this core extension's default processor.
constexpr char16_t kTargetKind[] = u"Core";

// Copies nothing and passes no length: the pointer is good only while text lives unchanged, so the
// strings passed here are kept in named variables or members.
const tavprefs_char* boundary(const std::u16string& text) {
  return reinterpret_cast<const tavprefs_char*>(text.c_str());
}

template <typename Function>
bool lookUp(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(librarySymbol(library, name));
  if (function == nullptr) error = std::string("the extension has no export '") + name + "'";
  return function != nullptr;
}

}  // namespace

std::string executableFolder() {
  std::string executable;
  if (!platform::env().executablePath(&executable)) return std::string();
  return platform::parentFolder(executable);
}

std::unique_ptr<ExtensionSession> ExtensionSession::open(const HostOptions& options,
                                                         std::string& error) {
  std::string libraryPath = options.libraryPath;
  if (libraryPath.empty()) libraryPath = defaultLibraryPath();

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<ExtensionSession> session(new ExtensionSession());
  std::string reason;
  session->library_ = loadLibrary(libraryPath, reason);
  if (session->library_ == nullptr) {
    error = "cannot load " + libraryPath + ": " + reason;
    // The hint is added when the default path was tried, not when the options named a library.
    if (options.libraryPath.empty()) error += " (give its path with --lib PATH)";
    return nullptr;
  }
  // The chain stops at the first missing export, and error names that one.
  if (!lookUp(session->library_, "initialize", session->initialize_, error) ||
      !lookUp(session->library_, "processMessage", session->processMessage_, error) ||
      !lookUp(session->library_, "finalize", session->finalize_, error)) {
    return nullptr;
  }

  session->senderAppletID_ = brume::toNative(options.appletID);
  session->senderAppletVersion_ = brume::toNative(options.appletVersion);
  session->senderInstanceID_ = brume::toNative(options.appletInstanceID);

  // Set before initialize_, so that log calls made during initialisation are already filtered by
  // the chosen level.
  setHostLogLevel(options.logLevel);
  HostInitRecord record = {};
  record.sendCallback = &hostSendCallback;
  record.logCallback = &hostLogCallback;
  const std::u16string startup = brume::toNative(buildStartupDocument(options));
  // On a refusal initialised_ is still false, so destroying the session skips finalize_.
  if (session->initialize_(boundary(startup), &record) != 1) {
    error = "the extension refused to initialise";
    return nullptr;
  }
  session->initialised_ = true;
  return session;
}

ExtensionSession::~ExtensionSession() {
  if (initialised_) finalize_(reinterpret_cast<const tavprefs_char*>(kFinalizeText));
  // The library stays loaded until the process ends, as a host keeps its extensions: the
  // libraries it uses keep process-wide objects that only process exit tears down.
}

std::string ExtensionSession::send(const std::string& name, const std::string& body) {
  return brume::toUtf8(sendNative(brume::toNative(name), brume::toNative(body)));
}

std::u16string ExtensionSession::sendNative(const std::u16string& wideName,
                                            const std::u16string& wideBody) {
  // Fields with nothing to say point at this empty text instead of being null.
  const std::u16string empty;
  const std::u16string targetKind = kTargetKind;

  HostRequestRecord record = {};
  record.version = TAVPREFS_REQUEST_RECORD_VERSION;
  record.targetKind = boundary(targetKind);
  record.targetAppletID = boundary(empty);
  record.targetAppletVersion = boundary(empty);
  record.targetProcessor = boundary(empty);  // the default processor
  record.senderAppletID = boundary(senderAppletID_);
  record.senderAppletVersion = boundary(senderAppletVersion_);
  record.senderInstanceID = boundary(senderInstanceID_);
  record.messageName = boundary(wideName);
  record.messageBody = boundary(wideBody);
  record.hostFlag1 = 1;
  record.extraText = boundary(empty);

  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = processMessage_(&record, &release);
  std::u16string text;
  // Copied before the release below, after which the answer's memory must not be read.
  if (answer != nullptr) text = reinterpret_cast<const char16_t*>(answer);
  // Noted here so that requests from send() count as well; a later Failure does not clear it.
  if (wideName == u"SetPersonGuid" && text == u"Success") hasPerson_ = true;
  if (release != nullptr) release(const_cast<tavprefs_char*>(answer));
  return text;
}
