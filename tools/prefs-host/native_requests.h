#pragma once
// The requests export and import send, built and answered in UTF-16, so that every text
// reaches the extension exactly as it was read (extension_session.h, sendNative).
#include "brumeutils/strings.h"

class ExtensionSession;

// "SetPersonGuid" with |guid|; true when answered "Success".
bool setPerson(ExtensionSession& session, const NativeString& guid);

// "GetValue" of a plain |key| without a default: the answer, empty when nothing is stored.
NativeString getPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, bool global);

// "SetValue" of a plain, persisted |value|: the answer.
NativeString setPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, const NativeString& value, bool global);
