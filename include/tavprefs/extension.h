/*
 * TavPrefsCoreExt: the C boundary between a host application and the extension.
 *
 * A host loads the library, calls initialize() once, processMessage() any number of times
 * (from any of its threads), then finalize(). All text is UTF-16, zero-terminated.
 *
 * Answer ownership: processMessage() writes a release function into *releaseOut. When it
 * is not null the answer was allocated for the host, which calls release(answer) once it
 * has used it. When it is null the answer is static and must not be freed. An answer
 * that cannot be allocated reaches the host as the static empty text.
 *
 * Plain C; usable from C and C++. Includes no other header of the project.
 *
 * The messages, their bodies and answers: docs/messages.md (installed as
 * share/doc/libtavprefscoreext-dev/messages.md).
 */
#ifndef TAVPREFS_EXTENSION_H_
#define TAVPREFS_EXTENSION_H_

#include <stddef.h>
#include <stdint.h>

/* The boundary character: a UTF-16 code unit. */
#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t tavprefs_char;
#elif defined(__cplusplus)
typedef char16_t tavprefs_char;
#else
/* What C11's <uchar.h> calls char16_t; spelled out so that C90/C99 callers work too. */
typedef uint_least16_t tavprefs_char;
#endif

#if defined(_WIN32)
#define TAVPREFS_CALL __cdecl
#if defined(TAVPREFS_BUILDING_EXTENSION)
#define TAVPREFS_EXPORT __declspec(dllexport)
#else
#define TAVPREFS_EXPORT __declspec(dllimport)
#endif
#else
#define TAVPREFS_CALL
#define TAVPREFS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct HostRequestRecord;

/* Frees an answer (or a string the host returned to the extension); returns true (1). */
typedef unsigned char(TAVPREFS_CALL* HostReleaseFunction)(void* text);

/* The host's entry for requests the extension sends. Returns the host's answer (may be
 * null) and may set *releaseOut to the function that frees it. */
typedef const tavprefs_char*(TAVPREFS_CALL* HostSendCallback)(struct HostRequestRecord* record,
                                                              HostReleaseFunction* releaseOut);

/* The host's logging function: level (10 TRACE ... 60 FATAL), component, class name, two
 * context strings, then a UTF-16 printf format (wide "%s" takes a UTF-16 string) and its
 * arguments. */
typedef void(TAVPREFS_CALL* HostLogCallback)(int32_t level, const tavprefs_char* component,
                                             const tavprefs_char* className,
                                             const tavprefs_char* context1,
                                             const tavprefs_char* context2,
                                             const tavprefs_char* format, ...);

/* Given to initialize(); the extension keeps copies of words 1 to 4, never the record. */
typedef struct HostInitRecord {
  uintptr_t word0;               /* not read */
  HostSendCallback sendCallback; /* may be null: sends then answer "" */
  HostLogCallback logCallback;   /* may be null: nothing is logged to the host */
  uintptr_t word3;               /* kept, not used */
  uintptr_t word4;               /* kept, not used */
} HostInitRecord;

/* One request, given to processMessage() and used for the requests the extension sends.
 * Fields marked "v2" are read only when version > 1, "v3" only when version > 2; a host
 * of version 1 may pass a record that ends after hostFlag2's padding byte. */
typedef struct HostRequestRecord {
  int32_t version;
  const tavprefs_char* targetKind; /* "Core", "Container", "ProcessExe" or "Applet" */
  const tavprefs_char* targetAppletID;
  const tavprefs_char* targetAppletVersion;
  const tavprefs_char* targetProcessor; /* processor registered under this name, if any */
  const tavprefs_char* senderAppletID;
  const tavprefs_char* senderAppletVersion;
  const tavprefs_char* senderInstanceID;
  const tavprefs_char* messageName; /* the command, e.g. "GetValue" */
  const tavprefs_char* messageBody; /* the command's argument document */
  uint8_t sendVariant;
  uint8_t hostFlag1;
  uint8_t hostFlag2;
  uint8_t padding1;
  const tavprefs_char* extraText; /* v2 */
  uint8_t hostFlag3;              /* v2 */
  uint8_t hostFlag4;              /* v3 */
  uint8_t hostFlag5;              /* v3 */
  uint8_t padding2;
} HostRequestRecord;

/* The version the extension writes into the records it sends. */
#define TAVPREFS_REQUEST_RECORD_VERSION 3

/* The layout the host relies on, pinned for 32-bit builds. */
#if defined(__cplusplus)
#define TAVPREFS_STATIC_ASSERT(condition, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TAVPREFS_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#else
#define TAVPREFS_STATIC_ASSERT_JOIN2(a, b) a##b
#define TAVPREFS_STATIC_ASSERT_JOIN(a, b) TAVPREFS_STATIC_ASSERT_JOIN2(a, b)
#define TAVPREFS_STATIC_ASSERT(condition, message) \
  typedef char TAVPREFS_STATIC_ASSERT_JOIN(tavprefs_static_assert_, __LINE__)[(condition) ? 1 : -1]
#endif

TAVPREFS_STATIC_ASSERT(sizeof(tavprefs_char) == 2, "boundary text is UTF-16");

#if UINTPTR_MAX == 0xFFFFFFFFu
TAVPREFS_STATIC_ASSERT(sizeof(HostInitRecord) == 20, "HostInitRecord is five 32-bit words");
TAVPREFS_STATIC_ASSERT(offsetof(HostInitRecord, word0) == 0, "word 0");
TAVPREFS_STATIC_ASSERT(offsetof(HostInitRecord, sendCallback) == 4, "word 1");
TAVPREFS_STATIC_ASSERT(offsetof(HostInitRecord, logCallback) == 8, "word 2");
TAVPREFS_STATIC_ASSERT(offsetof(HostInitRecord, word3) == 12, "word 3");
TAVPREFS_STATIC_ASSERT(offsetof(HostInitRecord, word4) == 16, "word 4");

TAVPREFS_STATIC_ASSERT(sizeof(HostRequestRecord) == 52, "HostRequestRecord is 52 bytes");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, version) == 0, "version");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, targetKind) == 4, "targetKind");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, targetAppletID) == 8, "targetAppletID");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, targetAppletVersion) == 12,
                       "targetAppletVersion");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, targetProcessor) == 16, "targetProcessor");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, senderAppletID) == 20, "senderAppletID");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, senderAppletVersion) == 24,
                       "senderAppletVersion");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, senderInstanceID) == 28, "senderInstanceID");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, messageName) == 32, "messageName");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, messageBody) == 36, "messageBody");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, sendVariant) == 40, "sendVariant");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, hostFlag1) == 41, "hostFlag1");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, hostFlag2) == 42, "hostFlag2");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, padding1) == 43, "padding after hostFlag2");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, extraText) == 44, "extraText");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, hostFlag3) == 48, "hostFlag3");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, hostFlag4) == 49, "hostFlag4");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, hostFlag5) == 50, "hostFlag5");
TAVPREFS_STATIC_ASSERT(offsetof(HostRequestRecord, padding2) == 51, "padding after hostFlag5");
#endif

/* The three exports. initialize: 0 when either argument is null, otherwise 1.
 * processMessage: the answer (never null); "InvalidArguments" (static, *releaseOut left
 * as it was) for a null record, a null string among targetKind..messageBody, or a null
 * releaseOut. finalize: 0 when text is null, otherwise 1. */
TAVPREFS_EXPORT int32_t TAVPREFS_CALL initialize(const tavprefs_char* initXml,
                                                 const HostInitRecord* record);
TAVPREFS_EXPORT const tavprefs_char* TAVPREFS_CALL processMessage(const HostRequestRecord* request,
                                                                  HostReleaseFunction* releaseOut);
TAVPREFS_EXPORT int32_t TAVPREFS_CALL finalize(const tavprefs_char* text);

/* The exports' types, for hosts that look them up with dlsym / GetProcAddress. */
typedef int32_t(TAVPREFS_CALL* TavPrefsInitializeFunction)(const tavprefs_char* initXml,
                                                           const HostInitRecord* record);
typedef const tavprefs_char*(TAVPREFS_CALL* TavPrefsProcessMessageFunction)(
    const HostRequestRecord* request, HostReleaseFunction* releaseOut);
typedef int32_t(TAVPREFS_CALL* TavPrefsFinalizeFunction)(const tavprefs_char* text);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVPREFS_EXTENSION_H_ */
