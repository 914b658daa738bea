/*
 * host_loader: a Windows host in plain C, as small as a host can be. It loads the extension
 * DLL with LoadLibraryW, takes its three exports with GetProcAddress and drives it through
 * the end-to-end script below, printing each step. Exit code 0 when every step gave what
 * it should, 1 at the first mismatch, 2 for a usage error.
 *
 *   host_loader DLL FOLDER
 *
 * FOLDER is made for the run (it must be empty or missing): TMP and TEMP point at
 * FOLDER\tmp (the extension's log), USERPROFILE, LOCALAPPDATA and APPDATA at folders under
 * it, before the DLL is loaded. The preference documents and the vault live in the known
 * folder LocalAppData, which the shell answers from its own settings (wine: the user folder
 * of its prefix) whatever those variables say; the run uses an application id of its own
 * there and removes its values, its document and the document's lock file at the end (the
 * vault file stays, as it stays for a host), all but one encrypted value, KEPT_KEY, which
 * stays in the vault so that tavvault can be asked which key opens it.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
/* After windows.h. */
#include <shlobj.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <tavprefs/extension.h>
#include <wchar.h>

#define APP_ID L"HostLoaderCheck"
#define DOCUMENT_NAME APP_ID L".default.prefs"
#define KEPT_KEY L"kept-token"

static const wchar_t kStartupDocument[] =
    L"<CommandLineArguments><appletID>host-loader</appletID>"
    L"<appletVersion>1.0.0.0</appletVersion><appletInstanceID>1</appletInstanceID>"
    L"<appletDIR>C:\\HostLoader</appletDIR><isHighDPI>0</isHighDPI></CommandLineArguments>";
static const wchar_t kNoRelation[] =
    L"<AppletRelation><relative_name></relative_name>"
    L"<relative_version></relative_version></AppletRelation>";
static const wchar_t kMethodNotFound[] = L"MethodNotFound";
static const wchar_t kMethodNotFoundWarning[] = L"WARN: %s message is not defined";
static const wchar_t kHostComponent[] = L"TavPrefsCoreExt";
static const wchar_t kUnknownMessage[] = L"HostLoaderUnknownMessage";
static const wchar_t kTextFormat[] = L"%s";
static const wchar_t kDefaultKeyOnly[] =
    L"encrypted values on this machine are protected by the user's default key only";

static TavPrefsInitializeFunction g_initialize;
static TavPrefsProcessMessageFunction g_processMessage;
static TavPrefsFinalizeFunction g_finalize;

/* What the log callback saw of the MethodNotFound warning. */
static int g_warnings;
static int g_warningLevel;
static wchar_t g_warningComponent[64];
static wchar_t g_warningFormat[64];
static wchar_t g_warningName[64];
/* Lines telling that values were written under the user's default key alone. */
static int g_defaultKeyNotices;

static int g_step;

static void copyText(wchar_t* to, size_t size, const wchar_t* from) {
  if (from == NULL) from = L"(null)";
  wcsncpy(to, from, size - 1);
  to[size - 1] = L'\0';
}

static int fail(const char* what) {
  printf("step %d FAILED: %s\n", g_step, what);
  return 0;
}

static int check(int condition, const char* what) {
  if (!condition) return fail(what);
  printf("step %d ok: %s\n", g_step, what);
  return 1;
}

static int checkText(const wchar_t* got, const wchar_t* expected, const char* what) {
  if (got == NULL || wcscmp(got, expected) != 0) {
    printf("step %d FAILED: %s: expected \"%ls\", got \"%ls\"\n", g_step, what, expected,
           got == NULL ? L"(null)" : got);
    return 0;
  }
  printf("step %d ok: %s: \"%ls\"\n", g_step, what, got);
  return 1;
}

/* ---- the host's callbacks ---- */

static const tavprefs_char* __cdecl sendCallback(struct HostRequestRecord* record,
                                                 HostReleaseFunction* releaseOut) {
  if (releaseOut != NULL) *releaseOut = NULL;
  if (record != NULL && record->messageName != NULL &&
      wcscmp(record->messageName, L"GetAppletRelation") == 0) {
    return kNoRelation;
  }
  return L"";
}

static void __cdecl logCallback(int32_t level, const tavprefs_char* component,
                                const tavprefs_char* className, const tavprefs_char* context1,
                                const tavprefs_char* context2, const tavprefs_char* format, ...) {
  (void)className;
  (void)context1;
  (void)context2;
  /* The MethodNotFound line passes its tag where the format goes, then the warning's own
   * format and the message's name. */
  if (format != NULL && wcscmp(format, kMethodNotFound) == 0) {
    va_list args;
    va_start(args, format);
    copyText(g_warningFormat, 64, va_arg(args, const wchar_t*));
    copyText(g_warningName, 64, va_arg(args, const wchar_t*));
    va_end(args);
    copyText(g_warningComponent, 64, component);
    g_warningLevel = level;
    ++g_warnings;
  } else if (format != NULL && wcscmp(format, kTextFormat) == 0) {
    va_list args;
    const wchar_t* text;
    va_start(args, format);
    text = va_arg(args, const wchar_t*);
    va_end(args);
    if (text != NULL && wcscmp(text, kDefaultKeyOnly) == 0) {
      printf("  log callback, level %d: %ls\n", (int)level, text);
      ++g_defaultKeyNotices;
    }
  }
}

/* ---- requests ---- */

/* Sends one request and copies its answer into |answer| (released when the extension
 * handed it over); |*released| tells whether it came with a release function. */
static void sendRequest(const wchar_t* name, const wchar_t* body, wchar_t* answer, size_t size,
                        int* released) {
  HostRequestRecord record;
  HostReleaseFunction release = NULL;
  const tavprefs_char* text;
  memset(&record, 0, sizeof record);
  record.version = TAVPREFS_REQUEST_RECORD_VERSION;
  record.targetKind = L"Core";
  record.targetAppletID = L"";
  record.targetAppletVersion = L"";
  record.targetProcessor = L"";
  record.senderAppletID = L"host-loader";
  record.senderAppletVersion = L"1.0.0.0";
  record.senderInstanceID = L"1";
  record.messageName = name;
  record.messageBody = body;
  record.hostFlag1 = 1;
  record.extraText = L"";
  text = g_processMessage(&record, &release);
  copyText(answer, size, text);
  if (released != NULL) *released = release != NULL;
  if (release != NULL) release((void*)text);
}

/* |text| with the XML text escapes, into |out|. */
static void escapeXml(wchar_t* out, size_t size, const wchar_t* text) {
  size_t used = 0;
  for (; *text != L'\0'; ++text) {
    const wchar_t* piece = *text == L'<'   ? L"&lt;"
                           : *text == L'>' ? L"&gt;"
                           : *text == L'&' ? L"&amp;"
                                           : NULL;
    const size_t length = piece != NULL ? wcslen(piece) : 1;
    if (used + length + 1 > size) break;
    if (piece != NULL) {
      wcscpy(out + used, piece);
    } else {
      out[used] = *text;
    }
    used += length;
  }
  out[used] = L'\0';
}

/* The body of a request about |key| of the run's application in the global scope, with
 * |elements| after the key. */
static void body(wchar_t* out, size_t size, const wchar_t* key, const wchar_t* elements,
                 int encrypted) {
  _snwprintf(out, size,
             L"<tavprefs><appID>" APP_ID L"</appID><key>%ls</key>%ls<encrypted>%ls</encrypted>"
             L"<global>true</global></tavprefs>",
             key, elements, encrypted ? L"true" : L"false");
  out[size - 1] = L'\0';
}

static int roundTrip(const wchar_t* key, const wchar_t* value, int encrypted) {
  wchar_t escaped[256];
  wchar_t elements[512];
  wchar_t request[1024];
  wchar_t answer[1024];
  escapeXml(escaped, 256, value);
  _snwprintf(elements, 512, L"<value>%ls</value><persist>true</persist>", escaped);
  elements[511] = L'\0';
  body(request, 1024, key, elements, encrypted);
  sendRequest(L"SetValue", request, answer, 1024, NULL);
  if (!checkText(answer, L"Success", encrypted ? "encrypted SetValue" : "SetValue")) return 0;
  body(request, 1024, key, L"<default>none</default>", encrypted);
  sendRequest(L"GetValue", request, answer, 1024, NULL);
  return checkText(answer, value, encrypted ? "encrypted GetValue" : "GetValue");
}

static int clearValue(const wchar_t* key, int encrypted) {
  wchar_t request[1024];
  wchar_t answer[1024];
  body(request, 1024, key, L"", encrypted);
  sendRequest(L"ClearValue", request, answer, 1024, NULL);
  if (!checkText(answer, L"Success", "ClearValue")) return 0;
  body(request, 1024, key, L"<default>none</default>", encrypted);
  sendRequest(L"GetValue", request, answer, 1024, NULL);
  return checkText(answer, L"none", "GetValue after ClearValue answers the default");
}

/* ---- folders ---- */

/* Makes |path| and the folders above it. */
static int makeFolders(const wchar_t* path) {
  wchar_t partial[MAX_PATH];
  size_t i;
  for (i = 0; path[i] != L'\0' && i + 1 < MAX_PATH; ++i) {
    partial[i] = path[i];
    partial[i + 1] = L'\0';
    if ((path[i + 1] == L'\\' || path[i + 1] == L'\0') && i > 2) {
      if (!CreateDirectoryW(partial, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    }
  }
  return 1;
}

/* FOLDER\|name| as the variable |variable|, made first. */
static int pointVariableAt(const wchar_t* folder, const wchar_t* name, const wchar_t* variable) {
  wchar_t path[MAX_PATH];
  _snwprintf(path, MAX_PATH, L"%ls\\%ls", folder, name);
  path[MAX_PATH - 1] = L'\0';
  return makeFolders(path) && SetEnvironmentVariableW(variable, path);
}

/* The folder of the preference documents. Not made here: a fresh profile has none, and the
   first plain write makes it. */
static int documentsFolder(wchar_t* out, size_t size) {
  PWSTR local = NULL;
  if (SHGetKnownFolderPath(&FOLDERID_LocalAppData, 0, NULL, &local) != S_OK) return 0;
  _snwprintf(out, size, L"%ls\\Varnell\\Brume", local);
  out[size - 1] = L'\0';
  CoTaskMemFree(local);
  return 1;
}

/* ---- the exports ---- */

/* A function pointer type that converts to every other without a warning. */
typedef void (*AnyFunction)(void);

static AnyFunction lookUp(HMODULE library, const char* name) {
  return (AnyFunction)GetProcAddress(library, name);
}

/* ---- the script ---- */

static int run(void) {
  HostInitRecord init;
  wchar_t request[1024];
  wchar_t answer[1024];
  wchar_t documents[MAX_PATH];
  wchar_t document[MAX_PATH];
  wchar_t documentLock[MAX_PATH];
  int released = 1;

  g_step = 2;
  if (!check(documentsFolder(documents, MAX_PATH), "the documents' folder is known")) return 0;
  _snwprintf(document, MAX_PATH, L"%ls\\" DOCUMENT_NAME, documents);
  document[MAX_PATH - 1] = L'\0';
  _snwprintf(documentLock, MAX_PATH, L"%ls.lock", document);
  documentLock[MAX_PATH - 1] = L'\0';
  DeleteFileW(document); /* left by a run that failed half-way */

  g_step = 3;
  memset(&init, 0, sizeof init);
  init.sendCallback = &sendCallback;
  init.logCallback = &logCallback;
  if (!check(g_initialize(kStartupDocument, &init) == 1, "initialize answers 1")) return 0;

  g_step = 4;
  sendRequest(kUnknownMessage, L"<tavprefs/>", answer, 1024, &released);
  if (!checkText(answer, L"", "an unknown message is answered with the empty text") ||
      !check(!released, "the empty answer is static (no release function)") ||
      !check(g_warnings == 1, "one MethodNotFound warning reached the log callback") ||
      !check(g_warningLevel == 20, "the warning is logged at level 20") ||
      !checkText(g_warningComponent, kHostComponent, "the warning's component") ||
      !checkText(g_warningFormat, kMethodNotFoundWarning, "the warning's format") ||
      !checkText(g_warningName, kUnknownMessage, "the warning names the message")) {
    return 0;
  }

  g_step = 5;
  if (!roundTrip(L"colour", L"blue", 0) || !roundTrip(L"colour", L"green", 0) ||
      !roundTrip(L"greeting",
                 L"Gr\x00fc\x00df"
                 L"e \x20ac <&>",
                 0)) {
    return 0;
  }
  if (!check(GetFileAttributesW(document) != INVALID_FILE_ATTRIBUTES,
             "the plain values are in their document")) {
    return 0;
  }

  g_step = 6;
  if (!roundTrip(L"token", L"s3cret", 1) || !roundTrip(L"token", L"s3cret-2", 1)) return 0;
  body(request, 1024, L"token", L"<default>none</default>", 0);
  sendRequest(L"GetValue", request, answer, 1024, NULL);
  if (!checkText(answer, L"none", "the encrypted value is not a plain one")) return 0;
  /* Kept for tavvault: under the machine-signature key, so the host was not told of the
   * default key. */
  if (!roundTrip(KEPT_KEY, L"kept s3cret", 1) ||
      !check(g_defaultKeyNotices == 0, "no value was written under the default key alone")) {
    return 0;
  }

  g_step = 7;
  if (!clearValue(L"token", 1) || !clearValue(L"colour", 0) || !clearValue(L"greeting", 0)) {
    return 0;
  }

  g_step = 8;
  if (!check(g_finalize(L"host-loader exit") == 1, "finalize answers 1")) return 0;
  DeleteFileW(document);
  DeleteFileW(documentLock);
  return 1;
}

int wmain(int argc, wchar_t** argv) {
  wchar_t dll[MAX_PATH];
  wchar_t folder[MAX_PATH];
  HMODULE library;

  if (argc != 3) {
    fprintf(stderr, "usage: host_loader DLL FOLDER\n");
    return 2;
  }
  if (GetFullPathNameW(argv[1], MAX_PATH, dll, NULL) == 0 ||
      GetFullPathNameW(argv[2], MAX_PATH, folder, NULL) == 0) {
    fprintf(stderr, "host_loader: a path is too long\n");
    return 2;
  }

  g_step = 0;
  if (!check(pointVariableAt(folder, L"tmp", L"TMP") && pointVariableAt(folder, L"tmp", L"TEMP") &&
                 pointVariableAt(folder, L"profile", L"USERPROFILE") &&
                 pointVariableAt(folder, L"profile\\AppData\\Local", L"LOCALAPPDATA") &&
                 pointVariableAt(folder, L"profile\\AppData\\Roaming", L"APPDATA"),
             "the run's folders and variables")) {
    return 1;
  }

  g_step = 1;
  printf("step 1: loading %ls\n", dll);
  library = LoadLibraryW(dll);
  if (!check(library != NULL, "LoadLibraryW")) {
    printf("  error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  g_initialize = (TavPrefsInitializeFunction)lookUp(library, "initialize");
  g_processMessage = (TavPrefsProcessMessageFunction)lookUp(library, "processMessage");
  g_finalize = (TavPrefsFinalizeFunction)lookUp(library, "finalize");
  if (!check(g_initialize != NULL && g_processMessage != NULL && g_finalize != NULL,
             "GetProcAddress finds initialize, processMessage and finalize")) {
    return 1;
  }

  if (!run()) return 1;
  printf("host_loader: every step passed\n");
  /* The DLL stays loaded until the process ends, as a host keeps its extensions. */
  return 0;
}
