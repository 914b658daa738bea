#pragma once
// A preference document that no longer parses is replaced by a new one; its bytes are
// kept beside it first, so that the values it held can still be recovered by hand. Every
// copy has a name of its own: the first "<document>.damaged", later ones
// "<document>.damaged-2", "<document>.damaged-3", ..., so that a second damage never
// overwrites the copy of the first.
#include <optional>

#include "brumeutils/strings.h"
#include "prefs/held_lines.h"

namespace prefs {

// Copies the document at |path| to the first free name, as a new file that is the owner's
// alone from its making. The copy's path, or nullopt (and a line held in |lines|) when none
// could be made.
// REQUIRES: the document's lock is held, so that no other writer takes the same name.
std::optional<NativeString> keepDamagedCopy(const NativeString& path, HeldLines& lines);

}  // namespace prefs
