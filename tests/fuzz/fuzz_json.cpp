// libFuzzer target for the JSON reader: any bytes in, no crash, no out-of-bounds access, and the
// two entry points agree. Every value found is visited and its text touched, so a wrong offset or
// sibling link shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/JSONValue.h"

namespace {

using orbelin::JSONDocument;
using orbelin::JSONKind;
using orbelin::JSONValue;

// Sums bytes so that reading them cannot be optimised away.
std::size_t Touch(std::string_view text) {
  std::size_t sum = text.size();
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

// Depth is at most JSONDocument::kMaxDepth, so recursing is safe here.
std::size_t Walk(JSONValue value, std::size_t depth) {
  if (depth > JSONDocument::kMaxDepth) __builtin_trap();
  std::size_t sum = Touch(value.Text());
  std::size_t seen = 0;
  switch (value.Kind()) {
    case JSONKind::Object:
      if (!value.Text().empty()) __builtin_trap();
      for (const JSONValue::Member member : value.Members()) {
        sum += Touch(member.Name()) + Walk(member.Value(), depth + 1);
        ++seen;
      }
      break;
    case JSONKind::Array:
      if (!value.Text().empty()) __builtin_trap();
      for (const JSONValue element : value.Elements()) {
        sum += Walk(element, depth + 1);
        ++seen;
      }
      break;
    case JSONKind::True:
      if (value.Text() != "true") __builtin_trap();
      break;
    case JSONKind::False:
      if (value.Text() != "false") __builtin_trap();
      break;
    case JSONKind::Null:
      if (value.Text() != "null") __builtin_trap();
      break;
    case JSONKind::String:
    case JSONKind::Number:
      break;
  }
  if (seen != value.Count()) __builtin_trap();
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool valid = JSONDocument::IsValidJSON(bytes);
  const JSONDocument document = JSONDocument::Parse(bytes);
  const JSONValue root = document.Root();

  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  const bool container = first != std::string::npos && (bytes[first] == '{' || bytes[first] == '[');
  if (!root.IsNone() != (valid && container)) __builtin_trap();

  if (root) {
    volatile std::size_t sink = Walk(root, 1);
    static_cast<void>(sink);
  }
  return 0;
}
