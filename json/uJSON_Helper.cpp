// The typed lookups of a named member.
#include "json/uJSON_Helper.h"

#include <string>
#include <string_view>

#include "json/JSONValue.h"

namespace orbelin {

JSONValue JsonGetMember(JSONValue object, std::string_view key) {
  if (key.empty() || !object.IsObject()) return {};
  // The first of duplicate names wins, as the browser's own reader keeps the first one it meets.
  for (const JSONValue::Member member : object.Members()) {
    if (member.Name() == key) return member.Value();
  }
  return {};
}

std::string JSONGetString(JSONValue object, std::string_view key) {
  const JSONValue value = JsonGetMember(object, key);
  if (!value) return {};
  const JsonKind kind = value.Kind();
  if (kind != JsonKind::String && kind != JsonKind::Number) return {};
  return std::string(value.Text());
}

JSONValue JSONGetArray(JSONValue value, std::string_view key) {
  const JSONValue member = JsonGetMember(value, key);
  return member.IsArray() ? member : JSONValue();
}

JSONValue JSONGetObject(JSONValue value, std::string_view key) {
  const JSONValue member = JsonGetMember(value, key);
  return member.IsObject() ? member : JSONValue();
}

}  // namespace orbelin
