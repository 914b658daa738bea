#pragma once
// The digest of the machine signature's fields: MD5 (RFC 1321) except that every 4-byte
// group of the message and its padding is read as a big-endian word, and each state word
// of the result is written most significant byte first. The 64-bit bit count keeps its
// standard place and value. Check value: "abc" -> 142d0f234a271aa946ed858ff3a7af3e.
#include "brumeutils/strings.h"

// The 16-byte digest of |bytes|.
String md5WordSwapped(const String& bytes);
