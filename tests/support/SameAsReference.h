// The program's reader held to the plain reference reader (tests/fuzz/ReferenceJson.h): the same
// kinds, members in the same order under the same names, the same string and number texts, all
// the way down. The fuzz target and the reader's tests both judge by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ReferenceJson.h"
#include "json/JSONValue.h"

namespace orbelin::reference_check {

inline bool SameKind(JsonKind kind, reference::Value::Kind expected) {
  using Kind = reference::Value::Kind;
  switch (kind) {
    case JsonKind::Object:
      return expected == Kind::Object;
    case JsonKind::Array:
      return expected == Kind::Array;
    case JsonKind::String:
      return expected == Kind::String;
    case JsonKind::Number:
      return expected == Kind::Number;
    case JsonKind::True:
      return expected == Kind::True;
    case JsonKind::False:
      return expected == Kind::False;
    case JsonKind::Null:
      return expected == Kind::Null;
  }
  return false;
}

// The first thing in which the reader's value differs from the reference's, or nothing.
inline std::string Difference(JSONValue value, const reference::Value& expected) {
  using Kind = reference::Value::Kind;
  if (!SameKind(value.Kind(), expected.kind)) return "kinds differ at " + expected.text;
  if (expected.IsContainer()) {
    if (!value.Text().empty()) return "a container has text " + std::string(value.Text());
    if (value.Count() != expected.values.size()) return "counts differ";
  } else if (value.Text() != expected.text) {
    return "texts differ, expected " + expected.text;
  }
  std::size_t i = 0;
  if (expected.kind == Kind::Object) {
    for (const JSONValue::Member member : value.Members()) {
      if (i >= expected.values.size()) return "more members than expected";
      if (member.Name() != expected.names[i]) {
        return "member names differ, expected " + expected.names[i];
      }
      std::string inner = Difference(member.Value(), expected.values[i]);
      if (!inner.empty()) return inner;
      ++i;
    }
    if (value.Elements().begin() != value.Elements().end()) return "an object has elements";
  } else if (expected.kind == Kind::Array) {
    for (const JSONValue element : value.Elements()) {
      if (i >= expected.values.size()) return "more elements than expected";
      std::string inner = Difference(element, expected.values[i]);
      if (!inner.empty()) return inner;
      ++i;
    }
    if (value.Members().begin() != value.Members().end()) return "an array has members";
  } else if (value.Members().begin() != value.Members().end() ||
             value.Elements().begin() != value.Elements().end()) {
    return "a scalar has members or elements";
  }
  if (i != expected.values.size()) return "fewer members or elements than expected";
  return {};
}

// The same for a document, whose root is there exactly when the reference reads an object or an
// array.
inline std::string DocumentDifference(const JsonDocument& document,
                                      const std::optional<reference::Value>& expected) {
  const JSONValue root = document.Root();
  const bool container = expected && expected->IsContainer();
  if (root.IsNone() == container) return container ? "root missing" : "root present";
  return container ? Difference(root, *expected) : std::string();
}

}  // namespace orbelin::reference_check
