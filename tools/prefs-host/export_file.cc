/*
 * Writes an export as JSON text and reads one back with strict checks. Reading parses the whole
 * text into a tree, then walks it from the file down to scopes and values, stopping at the first
 * fault. A fault points at the tree value it concerns and becomes a line and column at the end, so
 * the tree must outlive the walk. The member names the writer prints and the lists the reader
 * accepts have to change together.
 */
#include "export_file.h"

#include <algorithm>
#include <set>

#include "display_names.h"
#include "json_reader.h"

namespace {

// takeFile compares with its own UTF-16 copy of this text, so the two must stay equal.
constexpr char kFormat[] = "prefs-host export";
constexpr char kVersion[] = "1";
constexpr char16_t kGlobalWord[] = u"global";
constexpr char16_t kPersonWord[] = u"person";

// A fault of the file's shape, at the value where it is.
struct ShapeError {
  const JsonValue* at;
  std::string what;
};

std::string describe(const JsonValue& value, const std::string& what) {
  return "line " + std::to_string(value.line) + ", column " + std::to_string(value.column) + ": " +
         what;
}

// The members of |object| (named |where| in messages) that |names| allows, each found
// once; |required| of them must be there.
bool takeMembers(const JsonValue& object, const std::string& where,
                 const std::vector<const char16_t*>& names, size_t required,
                 std::vector<const JsonValue*>* found, ShapeError* error) {
  if (object.type != JsonValue::Type::kObject) {
    *error = {&object, where + " must be an object, not " + jsonTypeName(object.type)};
    return false;
  }
  // The result runs parallel to names, with null for an absent member, so callers index it by
  // position in their own list.
  found->assign(names.size(), nullptr);
  for (const auto& member : object.members) {
    const auto known = std::find_if(names.begin(), names.end(),
                                    [&](const char16_t* name) { return member.first == name; });
    if (known == names.end()) {
      *error = {&member.second, where + " has an unknown member " + jsonString(member.first)};
      return false;
    }
    (*found)[static_cast<size_t>(known - names.begin())] = &member.second;
  }
  // Checks the first entries of names, so a caller must list its required members before the
  // optional ones.
  for (size_t i = 0; i < required; ++i) {
    if ((*found)[i] == nullptr) {
      *error = {&object, where + " lacks the member " + jsonString(names[i])};
      return false;
    }
  }
  return true;
}

bool takeString(const JsonValue* value, const std::string& where, bool nonEmpty, NativeString* out,
                ShapeError* error) {
  if (value->type != JsonValue::Type::kString) {
    *error = {value, where + " must be a string, not " + jsonTypeName(value->type)};
    return false;
  }
  if (nonEmpty && value->string.empty()) {
    *error = {value, where + " must not be empty"};
    return false;
  }
  *out = value->string;
  return true;
}

bool takeCount(const JsonValue* value, const std::string& where, unsigned long* count,
               ShapeError* error) {
  // Nine digits at most keep std::stoul in range even where unsigned long has 32 bits: 999999999
  // is below 4294967295. A sign, point or exponent fails the digit test, so -1 and 1.5 are
  // refused.
  const bool digitsOnly = value->type == JsonValue::Type::kNumber && !value->number.empty() &&
                          value->number.size() <= 9 &&
                          value->number.find_first_not_of("0123456789") == std::string::npos;
  if (!digitsOnly) {
    *error = {value, where + " must be a count (0, 1, 2, ...)"};
    return false;
  }
  *count = std::stoul(value->number);
  return true;
}

bool takeScope(const JsonValue& object, const std::string& where, ExportScope* scope,
               ShapeError* error) {
  // m[0] is scope, m[1] values, m[2] encryptedLeftOut and m[3] person. The first two are required
  // here; whether person must be present depends on the kind of scope and is settled below.
  std::vector<const JsonValue*> m;
  if (!takeMembers(object, where, {u"scope", u"values", u"encryptedLeftOut", u"person"}, 2, &m,
                   error)) {
    return false;
  }
  NativeString kind;
  if (!takeString(m[0], where + ".scope", false, &kind, error)) return false;
  if (kind != kGlobalWord && kind != kPersonWord) {
    *error = {m[0], where + ".scope must be \"global\" or \"person\", not " + jsonString(kind)};
    return false;
  }
  scope->global = kind == kGlobalWord;
  // Refusing a person here also keeps scope->person empty for a global scope, which takeFile's
  // check for repeats relies on.
  if (scope->global && m[3] != nullptr) {
    *error = {m[3], where + " is global and names no person"};
    return false;
  }
  if (!scope->global) {
    if (m[3] == nullptr) {
      *error = {&object, where + " is a person's and lacks the member \"person\""};
      return false;
    }
    if (!takeString(m[3], where + ".person", true, &scope->person, error)) return false;
  }
  // When the member is absent, the count keeps the 0 that ExportScope starts with.
  if (m[2] != nullptr &&
      !takeCount(m[2], where + ".encryptedLeftOut", &scope->encryptedLeftOut, error)) {
    return false;
  }
  if (m[1]->type != JsonValue::Type::kObject) {
    *error = {m[1], where + ".values must be an object, not " + jsonTypeName(m[1]->type)};
    return false;
  }
  // An empty value is accepted, and the pairs keep the order of the tree's members.
  for (const auto& member : m[1]->members) {
    NativeString value;
    if (!takeString(&member.second, where + ".values[" + jsonString(member.first) + "]", false,
                    &value, error)) {
      return false;
    }
    scope->values.emplace_back(member.first, std::move(value));
  }
  return true;
}

// Fills file as the walk goes on: after a failure it may already hold the application and the
// scopes before the fault, so use it only when the result is true. Scopes are appended, so it must
// start without any.
bool takeFile(const JsonValue& root, ExportFile* file, ShapeError* error) {
  std::vector<const JsonValue*> m;
  if (!takeMembers(root, "the file", {u"format", u"version", u"application", u"scopes"}, 4, &m,
                   error)) {
    return false;
  }
  NativeString format;
  if (!takeString(m[0], "format", false, &format, error)) return false;
  if (format != u"prefs-host export") {
    *error = {m[0], std::string("format must be \"") + kFormat + "\", not " + jsonString(format)};
    return false;
  }
  // The number is compared as text with "1"; the type test comes first, so the JSON string "1" is
  // refused too.
  if (m[1]->type != JsonValue::Type::kNumber || m[1]->number != kVersion) {
    *error = {m[1], std::string("version must be ") + kVersion +
                        " (the only version this prefs-host reads)"};
    return false;
  }
  if (!takeString(m[2], "application", true, &file->appID, error)) return false;
  if (m[3]->type != JsonValue::Type::kArray) {
    *error = {m[3], std::string("scopes must be an array, not ") + jsonTypeName(m[3]->type)};
    return false;
  }
  // The key is the kind and the person. Global scopes all share the key (true, empty), so a second
  // one is caught just like a second scope for the same person.
  std::set<std::pair<bool, NativeString>> seen;
  for (size_t i = 0; i < m[3]->items.size(); ++i) {
    const std::string where = "scopes[" + std::to_string(i) + "]";
    ExportScope scope;
    if (!takeScope(m[3]->items[i], where, &scope, error)) return false;
    if (!seen.insert({scope.global, scope.person}).second) {
      *error = {&m[3]->items[i], where + " repeats " +
                                     (scope.global ? std::string("the global scope")
                                                   : "the person " + jsonString(scope.person))};
      return false;
    }
    file->scopes.push_back(std::move(scope));
  }
  return true;
}

}  // namespace

std::string writeExportFile(const ExportFile& file) {
  std::string text = "{\n  \"format\": \"" + std::string(kFormat) +
                     "\",\n  \"version\": " + kVersion +
                     ",\n  \"application\": " + jsonString(file.appID) + ",\n  \"scopes\": [";
  for (size_t i = 0; i < file.scopes.size(); ++i) {
    const ExportScope& scope = file.scopes[i];
    // The separator goes before each entry but the first, so no comma follows the last one, which
    // JSON would not allow.
    text += std::string(i == 0 ? "" : ",") + "\n    {\n      \"scope\": ";
    text +=
        scope.global ? "\"global\"" : "\"person\",\n      \"person\": " + jsonString(scope.person);
    text += ",\n      \"values\": {";
    for (size_t v = 0; v < scope.values.size(); ++v) {
      text += std::string(v == 0 ? "" : ",") + "\n        " + jsonString(scope.values[v].first) +
              ": " + jsonString(scope.values[v].second);
    }
    // With no values the brace closes on the same line, giving "values": {}.
    text += scope.values.empty() ? "}" : "\n      }";
    text += ",\n      \"encryptedLeftOut\": " + std::to_string(scope.encryptedLeftOut) + "\n    }";
  }
  text += file.scopes.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

bool readExportFile(std::string_view text, ExportFile* file, std::string* error) {
  JsonValue root;
  JsonError syntax;
  if (!parseJson(text, &root, &syntax)) {
    *error = "line " + std::to_string(syntax.line) + ", column " + std::to_string(syntax.column) +
             ": " + syntax.what;
    return false;
  }
  ShapeError shape{nullptr, ""};
  // Each path on which takeFile returns false sets shape.at, so the null it starts with is not
  // dereferenced.
  if (!takeFile(root, file, &shape)) {
    *error = describe(*shape.at, shape.what);
    return false;
  }
  return true;
}
