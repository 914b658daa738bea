#pragma once
// AppletMessageManager: the base of every message processor. Reads the host's start-up
// document, keeps the host's callbacks, maps message names to member handlers and
// dispatches requests to them, and sends requests of its own to the host.
//
// The handler maps are process-wide and keyed by message name (ordered by UTF-16 code
// units). They are filled during initialize() and read by every processMessage() call.
#include <cstdint>
#include <type_traits>

#include "brumeutils/strings.h"
#include "config/host_log.h"
#include "host/host_callbacks.h"
#include "host/message_request.h"
#include "host/message_result.h"
#include "tavprefs/extension.h"

class AppletMessageManager {
 public:
  // A handler taking the message body, and one taking the whole request. A derived
  // processor's member function converts with registerHandler<Derived>() below. The body is
  // the handler's own, so that a body of many megabytes can go once it has been read.
  using BodyHandler = MessageResult (AppletMessageManager::*)(NativeString body);
  using RequestHandler = MessageResult (AppletMessageManager::*)(const MessageRequest& request);

  AppletMessageManager() = default;
  AppletMessageManager(const AppletMessageManager&) = delete;
  AppletMessageManager& operator=(const AppletMessageManager&) = delete;

  // ---- virtual operations, in slot order ----
  virtual ~AppletMessageManager();
  // Keeps the host's callbacks, makes the host's logging function the utility log sink and
  // reads the start-up document. An unreadable document leaves the members empty.
  // REQUIRES: |record| is not null. Returns 1.
  virtual int initWithParams(const NativeString& initXml, const HostInitRecord* record);
  // Destroys every processor of the processor registry; returns 0.
  virtual int shutdown(const NativeString& text);
  // Runs the handler registered for |name|. False, with |out| unchanged, when none is.
  // |body| is the request's body, handed on to a body handler; a request handler is given
  // |request| with |body| as its body.
  virtual bool dispatchMessage(const NativeString& name, NativeString body, MessageResult& out,
                               const MessageRequest& request);
  virtual const HostCallbacks* getHostCallbacks();
  // Sends |request| to the host (sender fields filled when empty). |answer| is the host's
  // answer, empty when there is no send callback or the host answers null.
  virtual const NativeString& sendMessage(NativeString& answer, MessageRequest& request);
  virtual const NativeString& sendToCore(NativeString& answer, const NativeString& name,
                                         const NativeString& body);
  virtual const NativeString& sendToCoreAlt(NativeString& answer, const NativeString& name,
                                            const NativeString& body);
  virtual const NativeString& sendToContainer(NativeString& answer, const NativeString& name,
                                              const NativeString& body);
  virtual const NativeString& sendToContainerAlt(NativeString& answer, const NativeString& name,
                                                 const NativeString& body);
  virtual const NativeString& sendToProcessExe(NativeString& answer, const NativeString& name,
                                               const NativeString& body);
  virtual const NativeString& sendToProcessExeAlt(NativeString& answer, const NativeString& name,
                                                  const NativeString& body, uint32_t unused);
  virtual const NativeString& sendToApplet(NativeString& answer, const NativeString& targetAppletID,
                                           const NativeString& targetAppletVersion,
                                           const NativeString& name, const NativeString& body);
  virtual const NativeString& sendToAppletAlt(NativeString& answer,
                                              const NativeString& targetAppletID,
                                              const NativeString& targetAppletVersion,
                                              const NativeString& name, const NativeString& body);
  virtual const NativeString& sendToRelatedApplet(NativeString& answer, const NativeString& name,
                                                  const NativeString& body, uint32_t unused);
  // Sends |request| to the related applet named by the host's "GetAppletRelation" answer,
  // asked for while no relation is known.
  virtual const NativeString& sendToRelation(NativeString& answer, const MessageRequest& request);

  // ---- handler maps ----
  // Sets the body handler of |name| (no target object), replacing an earlier one.
  static void registerHandler(const NativeString& name, BodyHandler handler);
  template <typename Derived>
  static void registerHandler(const NativeString& name,
                              MessageResult (Derived::*handler)(NativeString body)) {
    registerHandler(name, static_cast<BodyHandler>(handler));
  }
  // Entries for handlers that run on another processor (|target|, not owned, must outlive
  // its entry) and request handlers. Nothing in this extension registers them; they exist
  // so that one library can host several processors.
  static void registerHandlerOnTarget(const NativeString& name, BodyHandler handler,
                                      AppletMessageManager* target);
  static void registerRequestHandler(const NativeString& name, RequestHandler handler,
                                     AppletMessageManager* target);
  // Empties both maps (tests only: the maps otherwise live for the process).
  static void clearHandlersForTesting();

  // ---- start-up values ----
  bool isHighDPI() const { return isHighDPI_; }
  const NativeString& appletID() const { return appletID_; }
  const NativeString& appletVersion() const { return appletVersion_; }
  const NativeString& appletInstanceID() const { return appletInstanceID_; }
  const NativeString& appletDIR() const { return appletDIR_; }
  const NativeString& relativeName() const { return relativeName_; }
  const NativeString& relativeVersion() const { return relativeVersion_; }

 protected:
  // Logs through the host's logging function installed by initWithParams (nothing when
  // none), formatted here and sent as "%s". Every argument must be a pointer (strings as
  // const NativeChar*) or an arithmetic value, the only kinds a C variadic function takes.
  template <typename... Args>
  void logToHost(int level, const NativeChar* className, const NativeChar* format,
                 Args... args) const {
    static_assert(((std::is_pointer_v<Args> || std::is_arithmetic_v<Args>)&&...),
                  "host log arguments must be pointers or numbers");
    prefs::hostLog(level, className, format, args...);
  }

 private:
  // A default request aimed at |targetKind| carrying |name| and |body|.
  static MessageRequest makeRequest(const NativeChar* targetKind, const NativeString& name,
                                    const NativeString& body, uint8_t sendVariant);
  void askForRelation();

  bool isHighDPI_ = false;
  NativeString appletID_;
  NativeString appletVersion_;
  NativeString appletInstanceID_;
  NativeString appletDIR_;
  HostCallbacks hostCallbacks_;
  // Written without a lock when first needed: only a processor that sends requests uses it.
  NativeString relativeName_;
  NativeString relativeVersion_;
};
