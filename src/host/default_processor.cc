#include "host/default_processor.h"

#include "host/tavprefs_message_processor.h"

AppletMessageManager& defaultProcessor() {
  static TavPrefsMessageProcessor processor;
  return processor;
}
