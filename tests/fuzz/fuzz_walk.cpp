// libFuzzer target for the two walks over the browser's files. The same bytes are taken once as
// "Local State" (profile discovery) and once as a profile's "Preferences" (the feed export), each
// run the way the window runs it, failures going to the failure box. What the user sees must be
// exactly what the walk's rules give when they are applied to the reference reader's tree: the
// listed profiles in order, each failure box with one of the program's messages, the profile map
// holding exactly the listed names with their folders, and the file written only on success.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceJson.h"
#include "app/Handlers.h"
#include "export/FeedExport.h"
#include "export/Opml.h"
#include "profiles/Profiles.h"
#include "support/Fakes.h"

namespace {

using orbelin::fakes::Failure;
using orbelin::fakes::FakeOs;
using orbelin::fakes::Message;
using orbelin::fakes::Profile;
using orbelin::fakes::RecordingView;
using orbelin::fakes::Shown;
using reference::Value;

// The program's own messages, as the failure box shows them.
const std::string kNoMapping =
    "No mapping for the Unicode character exists in the target multi-byte code page.";
const std::string kTypecast = "Invalid class typecast.";
const std::string kParsing = "Error parsing JSON data: ";
const std::string kNoProfileList =
    R"(the profile list is missing or is not an object ("profile" > "info_cache"))";
const std::string kDuplicate = "Duplicates not allowed.";

const std::string kDataDir = "C:\\Users\\alice\\AppData\\Local\\Vivaldi\\User Data\\";

[[noreturn]] void Fail(const char* what, const std::vector<Shown>& shown) {
  std::fprintf(stderr, "fuzz_walk: %s; shown:\n", what);
  for (const Shown& s : shown) {
    std::fprintf(stderr, "  %d \"%s\"\n", static_cast<int>(s.kind), s.text.c_str());
  }
  std::abort();
}

// How the loaded file reads: not UTF-8, no document, or the reference's top-level object or array.
struct Loaded {
  bool utf8 = false;
  std::optional<Value> top;  // only an object or an array
};

Loaded Load(std::string_view bytes) {
  Loaded loaded;
  const std::string_view body = bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  loaded.utf8 = reference::IsUtf8(body);
  if (!loaded.utf8) return loaded;
  std::optional<Value> top = reference::Parse(reference::AsLoaded(bytes));
  if (top && top->IsContainer()) loaded.top = std::move(top);
  return loaded;
}

// The member's text the way the walks read it: a string's text or a number as written.
std::string NameText(const Value* value) {
  if (value == nullptr) return {};
  if (value->kind == Value::Kind::String || value->kind == Value::Kind::Number) return value->text;
  return {};
}

const Value* Object(const Value* value, std::string_view name) {
  const Value* member = value == nullptr ? nullptr : value->First(name);
  return member != nullptr && member->kind == Value::Kind::Object ? member : nullptr;
}

// What loading shows before any walk: the object to walk, or none when loading failed (its box is
// then expected) or found no document (nothing is shown).
const Value* ExpectLoaded(const Loaded& loaded, std::vector<Shown>& expected) {
  if (!loaded.utf8) {
    expected.push_back(Failure(kNoMapping));
    return nullptr;
  }
  if (!loaded.top) return nullptr;
  if (loaded.top->kind == Value::Kind::Array) {
    expected.push_back(Failure(kTypecast));
    return nullptr;
  }
  return &*loaded.top;
}

void CheckDiscovery(const std::string& bytes) {
  FakeOs os;
  os.files[kDataDir + "Local State"] = bytes;
  orbelin::AppState state;
  RecordingView view;
  orbelin::RunHandler(view, [&] { orbelin::FormCreate(state, os, view); });

  std::vector<Shown> expected;
  std::map<std::string, std::string> folders;
  const Loaded loaded = Load(bytes);  // the walk below points into it
  if (const Value* top = ExpectLoaded(loaded, expected)) {
    const Value* info = Object(Object(top, "profile"), "info_cache");
    if (info == nullptr) expected.push_back(Failure(kParsing + kNoProfileList));
    for (std::size_t i = 0; info != nullptr && i < info->values.size(); ++i) {
      const Value& entry = info->values[i];
      if (entry.kind != Value::Kind::Object) {
        expected.push_back(Failure(kParsing + kTypecast));
        break;
      }
      const std::string name = NameText(entry.First("name"));
      if (!folders.try_emplace(name, info->names[i]).second) {
        expected.push_back(Failure(kParsing + kDuplicate));
        break;
      }
      expected.push_back(Profile(name));
    }
  }
  if (view.shown != expected) Fail("discovery shows something else", view.shown);
  if (state.UserDataDir != kDataDir) Fail("the data folder is wrong", view.shown);
  if (state.ProfileDirs.Size() != folders.size()) Fail("the map's size is wrong", view.shown);
  for (const auto& [name, folder] : folders) {
    const std::string* found = state.ProfileDirs.Find(name);
    if (found == nullptr || *found != folder) Fail("a name maps to the wrong folder", view.shown);
  }
}

void CheckExport(const std::string& bytes) {
  FakeOs os;
  const std::string output = os.workingDir + orbelin::kOpmlFileName;
  os.files["C:\\Data\\Profile 1\\Preferences"] = bytes;
  os.files[output] = "earlier";
  orbelin::AppState state;
  state.UserDataDir = "C:\\Data\\";
  state.ProfileDirs.Add("Work", "Profile 1");
  RecordingView view;
  orbelin::RunHandler(view, [&] { orbelin::ExportFeeds(state, os, view, "Work"); });

  std::vector<Shown> expected;
  std::vector<orbelin::FeedEntry> feeds;
  const Loaded loaded = Load(bytes);  // the walk below points into it
  if (const Value* top = ExpectLoaded(loaded, expected)) {
    const Value* list = Object(Object(top, "vivaldi"), "rss");
    list = list == nullptr ? nullptr : list->First("settings");
    const std::size_t count =
        list != nullptr && list->kind == Value::Kind::Array ? list->values.size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Value& element = list->values[i];
      if (element.kind != Value::Kind::Object) {
        expected.push_back(Failure(kTypecast));
        break;
      }
      orbelin::FeedEntry& feed = feeds.emplace_back();
      // Every member is read in order, so the later of two same-named members wins.
      for (std::size_t m = 0; m < element.names.size(); ++m) {
        const Value& value = element.values[m];
        std::string text = value.IsContainer() ? std::string() : value.text;
        if (element.names[m] == "title") feed.title = std::move(text);
        if (element.names[m] == "url") feed.url = std::move(text);
      }
    }
    if (expected.empty()) expected.push_back(Message("Opml file is saved!"));
  }
  if (view.shown != expected) Fail("the export shows something else", view.shown);
  const bool saved = !expected.empty() && expected.front() == Message("Opml file is saved!");
  // The writer's bytes are the OPML target's business; here it is whether the walk handed it the
  // right feeds, and whether a failure left the earlier file alone.
  if (os.files[output] != (saved ? orbelin::BuildOpml(feeds) : std::string("earlier"))) {
    Fail("the file is wrong", view.shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckDiscovery(bytes);
  CheckExport(bytes);
  return 0;
}
