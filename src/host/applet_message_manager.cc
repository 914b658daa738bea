#include "host/applet_message_manager.h"

#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "brumeutils/log_levels.h"
#include "host/processor_registry.h"
#include "xml/xml_parser.h"

namespace {

constexpr NativeChar kClassName[] = u"AppletMessageManager";
constexpr NativeChar kMethodNotFound[] = u"MethodNotFound";
constexpr NativeChar kMethodNotFoundFormat[] = u"WARN: %s message is not defined";

constexpr NativeChar kAppletIdQuery[] = u"//CommandLineArguments/appletID";
constexpr NativeChar kAppletVersionQuery[] = u"//CommandLineArguments/appletVersion";
constexpr NativeChar kAppletInstanceIdQuery[] = u"//CommandLineArguments/appletInstanceID";
constexpr NativeChar kAppletDirQuery[] = u"//CommandLineArguments/appletDIR";
constexpr NativeChar kIsHighDpiQuery[] = u"//CommandLineArguments/isHighDPI";
constexpr NativeChar kHighDpiOn[] = u"1";

struct BodyHandlerEntry {
  AppletMessageManager::BodyHandler handler;
  AppletMessageManager* target;  // null: the dispatching processor
};

struct RequestHandlerEntry {
  AppletMessageManager::RequestHandler handler;
  AppletMessageManager* target;  // only entries without a target are used
};

// The two process-wide maps, created at load time and destroyed at process exit.
// Written while initialize() registers handlers, read by every dispatch.
struct HandlerMaps {
  std::shared_mutex mutex;
  std::map<NativeString, BodyHandlerEntry> body;        // GUARDED_BY(mutex)
  std::map<NativeString, RequestHandlerEntry> request;  // GUARDED_BY(mutex)
};

HandlerMaps g_handlerMaps;

std::optional<BodyHandlerEntry> findBodyHandler(const NativeString& name) {
  std::shared_lock<std::shared_mutex> lock(g_handlerMaps.mutex);
  auto it = g_handlerMaps.body.find(name);
  if (it == g_handlerMaps.body.end()) return std::nullopt;
  return it->second;
}

std::optional<RequestHandlerEntry> findRequestHandler(const NativeString& name) {
  std::shared_lock<std::shared_mutex> lock(g_handlerMaps.mutex);
  auto it = g_handlerMaps.request.find(name);
  if (it == g_handlerMaps.request.end()) return std::nullopt;
  return it->second;
}

// |value| is left empty when the document has no such node.
NativeString readStartupValue(brume::XMLParser& parser, const NativeChar* query) {
  NativeString value;
  parser.stringValueForXQuery(query, value);
  return value;
}

}  // namespace

AppletMessageManager::~AppletMessageManager() = default;

int AppletMessageManager::initWithParams(const NativeString& initXml,
                                         const HostInitRecord* record) {
  if (record == nullptr) return 0;
  // 1. Words 1 to 4 of the init record.
  hostCallbacks_.sendCallback = record->sendCallback;
  hostCallbacks_.logCallback = record->logCallback;
  hostCallbacks_.word3 = record->word3;
  hostCallbacks_.word4 = record->word4;
  // 2. Lines go to the host from now on (dropped when it gave no callback).
  brume::setHostLogFunction(asHostLogFunction(record->logCallback));
  // 3. The start-up document; an unreadable one reads as all values empty.
  brume::XMLParser parser;
  parser.initWithXMLString(initXml);
  // 4. and 5. The applet's identity and folder from the start-up document.
  appletID_ = readStartupValue(parser, kAppletIdQuery);
  appletVersion_ = readStartupValue(parser, kAppletVersionQuery);
  appletInstanceID_ = readStartupValue(parser, kAppletInstanceIdQuery);
  appletDIR_ = readStartupValue(parser, kAppletDirQuery);
  isHighDPI_ = readStartupValue(parser, kIsHighDpiQuery) == kHighDpiOn;
  // 6. Initialised.
  return 1;
}

int AppletMessageManager::shutdown(const NativeString& /*text*/) {
  destroyAllProcessors();
  return 0;
}

bool AppletMessageManager::dispatchMessage(const NativeString& name, NativeString body,
                                           MessageResult& out, const MessageRequest& request) {
  // 1. and 2. A body handler, on this processor or on its target object.
  if (std::optional<BodyHandlerEntry> entry = findBodyHandler(name)) {
    AppletMessageManager* processor = entry->target != nullptr ? entry->target : this;
    out = (processor->*(entry->handler))(std::move(body));
    return true;
  }
  // 3. A request handler registered without a target object.
  std::optional<RequestHandlerEntry> entry = findRequestHandler(name);
  if (entry && entry->target == nullptr) {
    MessageRequest whole = request;
    whole.messageBody = std::move(body);
    out = (this->*(entry->handler))(whole);
    return true;
  }
  // 4. Nothing handles |name|. The only line not sent as "%s": its arguments keep the order
  // hosts already receive and key on, the tag where the format goes, followed by the
  // warning's own format and the name (which is therefore never read as a format).
  if (const brume::HostLogFunction log = brume::hostLogFunction()) {
    log(brume::kLogDebug, prefs::kHostLogComponent, kClassName, u"", u"", kMethodNotFound,
        kMethodNotFoundFormat, name.c_str());
  }
  return false;
}

const HostCallbacks* AppletMessageManager::getHostCallbacks() { return &hostCallbacks_; }

void AppletMessageManager::registerHandler(const NativeString& name, BodyHandler handler) {
  registerHandlerOnTarget(name, handler, nullptr);
}

void AppletMessageManager::registerHandlerOnTarget(const NativeString& name, BodyHandler handler,
                                                   AppletMessageManager* target) {
  std::unique_lock<std::shared_mutex> lock(g_handlerMaps.mutex);
  g_handlerMaps.body[name] = BodyHandlerEntry{handler, target};
}

void AppletMessageManager::registerRequestHandler(const NativeString& name, RequestHandler handler,
                                                  AppletMessageManager* target) {
  std::unique_lock<std::shared_mutex> lock(g_handlerMaps.mutex);
  g_handlerMaps.request[name] = RequestHandlerEntry{handler, target};
}

void AppletMessageManager::clearHandlersForTesting() {
  std::unique_lock<std::shared_mutex> lock(g_handlerMaps.mutex);
  g_handlerMaps.body.clear();
  g_handlerMaps.request.clear();
}
