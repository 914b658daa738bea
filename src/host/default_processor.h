#pragma once
// The default message processor: the single TavPrefsMessageProcessor of the process,
// created on first use (thread-safe function-local static) and destroyed at process exit.
class AppletMessageManager;

AppletMessageManager& defaultProcessor();
