/* A tiny host application, built outside the TavPrefsCoreExt tree against the installed
 * boundary header alone. It loads the installed extension with dlopen, as a desktop host
 * loads its core extensions (or, built with TINY_HOST_LINKED, calls the exports it was
 * linked against), sends it one message that no handler takes and checks what comes back:
 * an empty answer, and the "MethodNotFound" warning through the host's logging callback.
 * Prints one line per finding; exits 0 when both hold. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <tavprefs/extension.h>

#ifndef TINY_HOST_LINKED
#include <dlfcn.h>
#ifndef TAVPREFS_EXTENSION_PATH
#error "TAVPREFS_EXTENSION_PATH must name the library to load"
#endif
#endif

#define TEXT_UNITS 512

static int sawMethodNotFound = 0;

/* |text| as UTF-16 (ASCII only). */
static void widen(const char* text, tavprefs_char* out) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < TEXT_UNITS; ++i) out[i] = (tavprefs_char)text[i];
  out[i] = 0;
}

/* |text| with every unit above 0x7F shown as '?'. */
static void narrow(const tavprefs_char* text, char* out, size_t size) {
  size_t i = 0;
  for (; text != NULL && text[i] != 0 && i + 1 < size; ++i) {
    out[i] = text[i] < 0x80 ? (char)text[i] : '?';
  }
  out[i] = '\0';
}

/* The warning arrives with the tag "MethodNotFound" where the format goes. */
static void TAVPREFS_CALL logCallback(int32_t level, const tavprefs_char* component,
                                      const tavprefs_char* className, const tavprefs_char* context1,
                                      const tavprefs_char* context2, const tavprefs_char* format,
                                      ...) {
  char text[TEXT_UNITS];
  (void)component;
  (void)className;
  (void)context1;
  (void)context2;
  narrow(format, text, sizeof(text));
  if (strcmp(text, "MethodNotFound") == 0) {
    sawMethodNotFound = 1;
    printf("host log %d: %s\n", (int)level, text);
  }
}

static const tavprefs_char* TAVPREFS_CALL sendCallback(struct HostRequestRecord* record,
                                                       HostReleaseFunction* releaseOut) {
  static const tavprefs_char empty[1] = {0};
  (void)record;
  if (releaseOut != NULL) *releaseOut = NULL;
  return empty;
}

#ifndef TINY_HOST_LINKED
/* Copies the address dlsym gives into the function pointer at |function| (ISO C has no
 * conversion from an object pointer to a function pointer). */
static int lookUp(void* library, const char* name, void* function, size_t size) {
  void* symbol = dlsym(library, name);
  if (symbol == NULL || size != sizeof(symbol)) return 0;
  memcpy(function, &symbol, size);
  return 1;
}
#endif

int main(void) {
  TavPrefsInitializeFunction initializeExport;
  TavPrefsProcessMessageFunction processMessageExport;
  TavPrefsFinalizeFunction finalizeExport;
  tavprefs_char startup[TEXT_UNITS], empty[TEXT_UNITS], kind[TEXT_UNITS], name[TEXT_UNITS],
      body[TEXT_UNITS], done[TEXT_UNITS];
  HostInitRecord init;
  HostRequestRecord request;
  HostReleaseFunction release = NULL;
  const tavprefs_char* answer;
  char answerText[TEXT_UNITS];

#ifdef TINY_HOST_LINKED
  initializeExport = &initialize;
  processMessageExport = &processMessage;
  finalizeExport = &finalize;
#else
  void* library = dlopen(TAVPREFS_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "tiny host: %s\n", dlerror());
    return 1;
  }
  if (!lookUp(library, "initialize", &initializeExport, sizeof(initializeExport)) ||
      !lookUp(library, "processMessage", &processMessageExport, sizeof(processMessageExport)) ||
      !lookUp(library, "finalize", &finalizeExport, sizeof(finalizeExport))) {
    fprintf(stderr, "tiny host: the library lacks an export\n");
    return 1;
  }
  /* The library stays loaded until the process ends, as a host keeps its extensions. */
#endif

  widen(
      "<CommandLineArguments><appletID>tiny-host</appletID><appletVersion>1.0</appletVersion>"
      "<appletInstanceID>tiny-host-1</appletInstanceID><appletDIR>.</appletDIR>"
      "<isHighDPI>0</isHighDPI></CommandLineArguments>",
      startup);
  memset(&init, 0, sizeof(init));
  init.sendCallback = &sendCallback;
  init.logCallback = &logCallback;
  if (initializeExport(startup, &init) != 1) {
    fprintf(stderr, "tiny host: initialize refused\n");
    return 1;
  }

  widen("", empty);
  widen("Core", kind);
  widen("NoSuchMessage", name);
  widen("<tavprefs/>", body);
  memset(&request, 0, sizeof(request));
  request.version = TAVPREFS_REQUEST_RECORD_VERSION;
  request.targetKind = kind;
  request.targetAppletID = empty;
  request.targetAppletVersion = empty;
  request.targetProcessor = empty;
  request.senderAppletID = empty;
  request.senderAppletVersion = empty;
  request.senderInstanceID = empty;
  request.messageName = name;
  request.messageBody = body;
  request.hostFlag1 = 1;
  request.extraText = empty;
  answer = processMessageExport(&request, &release);
  narrow(answer, answerText, sizeof(answerText));
  printf("answer: '%s'\n", answerText);
  if (release != NULL) release((void*)answer);

  widen("tiny host done", done);
  finalizeExport(done);
  return answerText[0] == '\0' && sawMethodNotFound ? 0 : 1;
}
