// The send operations of AppletMessageManager: requests the extension sends to the host.
#include "brumeutils/strings.h"
#include "host/applet_message_manager.h"
#include "host/boundary_text.h"
#include "xml/xml_parser.h"

namespace {

constexpr NativeChar kTargetCore[] = u"Core";
constexpr NativeChar kTargetContainer[] = u"Container";
constexpr NativeChar kTargetProcessExe[] = u"ProcessExe";
constexpr NativeChar kTargetApplet[] = u"Applet";

constexpr NativeChar kGetAppletRelation[] = u"GetAppletRelation";
constexpr NativeChar kRelativeName[] = u"relative_name";
constexpr NativeChar kRelativeVersion[] = u"relative_version";

// The host's answer to a send, handed back through the release function it came with (when
// the host gave one) on every path, also when copying it runs out of memory.
struct HostReply {
  HostReply(const tavprefs_char* replyText, HostReleaseFunction replyRelease)
      : text(replyText), release(replyRelease) {}
  HostReply(const HostReply&) = delete;
  HostReply& operator=(const HostReply&) = delete;
  ~HostReply() {
    if (release != nullptr) release(const_cast<tavprefs_char*>(text));
  }
  const tavprefs_char* const text;
  const HostReleaseFunction release;
};

NativeString valueOf(const brume::XmlMap& map, const NativeChar* name) {
  auto it = map.find(name);
  return it == map.end() ? NativeString() : it->second;
}

}  // namespace

MessageRequest AppletMessageManager::makeRequest(const NativeChar* targetKind,
                                                 const NativeString& name, const NativeString& body,
                                                 uint8_t sendVariant) {
  MessageRequest request;
  request.targetKind = targetKind;
  request.messageName = name;
  request.messageBody = body;
  request.sendVariant = sendVariant;
  return request;
}

const NativeString& AppletMessageManager::sendMessage(NativeString& answer,
                                                      MessageRequest& request) {
  // 1. A request keeps the sender it already names.
  if (request.senderAppletID.empty()) request.senderAppletID = appletID_;
  if (request.senderAppletVersion.empty()) request.senderAppletVersion = appletVersion_;
  if (request.senderInstanceID.empty()) request.senderInstanceID = appletInstanceID_;
  answer.clear();
  // 2. Without the host's send callback nothing is sent: an empty answer.
  if (hostCallbacks_.sendCallback == nullptr) return answer;
  // 3. The request goes to the host as a record; the host's own function releases its reply.
  HostRequestRecord* record = request.fillRecord();
  HostReleaseFunction release = nullptr;
  const tavprefs_char* text = hostCallbacks_.sendCallback(record, &release);
  const HostReply reply(text, release);
  // 4. The answer is the reply's text, copied.
  if (reply.text != nullptr) answer = copyBoundaryText(reply.text);
  return answer;
}

const NativeString& AppletMessageManager::sendToCore(NativeString& answer, const NativeString& name,
                                                     const NativeString& body) {
  MessageRequest request = makeRequest(kTargetCore, name, body, 0);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToCoreAlt(NativeString& answer,
                                                        const NativeString& name,
                                                        const NativeString& body) {
  MessageRequest request = makeRequest(kTargetCore, name, body, 1);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToContainer(NativeString& answer,
                                                          const NativeString& name,
                                                          const NativeString& body) {
  MessageRequest request = makeRequest(kTargetContainer, name, body, 0);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToContainerAlt(NativeString& answer,
                                                             const NativeString& name,
                                                             const NativeString& body) {
  MessageRequest request = makeRequest(kTargetContainer, name, body, 1);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToProcessExe(NativeString& answer,
                                                           const NativeString& name,
                                                           const NativeString& body) {
  MessageRequest request = makeRequest(kTargetProcessExe, name, body, 0);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToProcessExeAlt(NativeString& answer,
                                                              const NativeString& name,
                                                              const NativeString& body,
                                                              uint32_t /*unused*/) {
  MessageRequest request = makeRequest(kTargetProcessExe, name, body, 1);
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToApplet(NativeString& answer,
                                                       const NativeString& targetAppletID,
                                                       const NativeString& targetAppletVersion,
                                                       const NativeString& name,
                                                       const NativeString& body) {
  MessageRequest request = makeRequest(kTargetApplet, name, body, 0);
  request.targetAppletID = targetAppletID;
  request.targetAppletVersion = targetAppletVersion;
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToAppletAlt(NativeString& answer,
                                                          const NativeString& targetAppletID,
                                                          const NativeString& targetAppletVersion,
                                                          const NativeString& name,
                                                          const NativeString& body) {
  MessageRequest request = makeRequest(kTargetApplet, name, body, 1);
  request.targetAppletID = targetAppletID;
  request.targetAppletVersion = targetAppletVersion;
  return sendMessage(answer, request);
}

const NativeString& AppletMessageManager::sendToRelatedApplet(NativeString& answer,
                                                              const NativeString& name,
                                                              const NativeString& body,
                                                              uint32_t /*unused*/) {
  MessageRequest request = makeRequest(kTargetApplet, name, body, 0);
  return sendToRelation(answer, request);
}

const NativeString& AppletMessageManager::sendToRelation(NativeString& answer,
                                                         const MessageRequest& request) {
  // 1. Asked again on every send while the host has named no relation.
  if (relativeName_.empty()) askForRelation();
  // 2. The request goes to the related applet.
  MessageRequest related = request;
  related.targetAppletID = relativeName_;
  related.targetAppletVersion = relativeVersion_;
  return sendMessage(answer, related);
}

void AppletMessageManager::askForRelation() {
  NativeString reply;
  sendToCore(reply, kGetAppletRelation, NativeString());
  brume::XMLParser parser;
  brume::XmlMap children;
  if (parser.initWithXMLString(reply)) {
    brume::XmlNode root;
    if (parser.getRootNode(root) && root) children = parser.getMapFromNode(root);
  }
  relativeName_ = valueOf(children, kRelativeName);
  relativeVersion_ = valueOf(children, kRelativeVersion);
}
