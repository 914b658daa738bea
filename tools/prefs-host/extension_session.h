#pragma once
// One loaded and initialised extension, driven as a host application drives it: loaded,
// initialize() with the start-up document and the host's callbacks, processMessage() per
// request, finalize() at the end. The library is never unloaded.
#include <memory>
#include <string>

#include "tavprefs/extension.h"

struct HostOptions;

class ExtensionSession {
 public:
  // Loads and initialises the extension; on failure returns null and sets |error|.
  static std::unique_ptr<ExtensionSession> open(const HostOptions& options, std::string& error);
  ~ExtensionSession();  // finalize()
  ExtensionSession(const ExtensionSession&) = delete;
  ExtensionSession& operator=(const ExtensionSession&) = delete;

  // Sends one request (UTF-8 name and body) and returns the answer as UTF-8. The answer is
  // released through the release function it came with.
  std::string send(const std::string& name, const std::string& body);
  // The same in UTF-16, the boundary's own form: texts that are not well-formed UTF-16 (a
  // lone surrogate) reach the extension, and come back from it, unchanged.
  std::u16string sendNative(const std::u16string& name, const std::u16string& body);
  // True once a "SetPersonGuid" of this session was answered "Success": the extension then
  // has a person, and values that are not global are that person's.
  bool hasPerson() const { return hasPerson_; }

 private:
  ExtensionSession() = default;

  void* library_ = nullptr;
  TavPrefsInitializeFunction initialize_ = nullptr;
  TavPrefsProcessMessageFunction processMessage_ = nullptr;
  TavPrefsFinalizeFunction finalize_ = nullptr;
  bool initialised_ = false;
  bool hasPerson_ = false;
  std::u16string senderAppletID_;
  std::u16string senderAppletVersion_;
  std::u16string senderInstanceID_;
};

// The folder of the running executable, "" when unknown.
std::string executableFolder();
