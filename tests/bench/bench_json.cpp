// What the export costs on large settings files, beside the floor of reading the file at all and
// two well-known JSON readers doing the same job: read the file, check all of its UTF-8, walk to
// the feed list and build the same OPML bytes.
//
//   bench_json [--data DIR] [--rows-only] [--figures FILE] [Google Benchmark options]
//                                                        the rows, then a table of medians and
//                                                        ratios, the jobs run one a process and
//                                                        the peak memory of one export (with
//                                                        --rows-only, the rows and table alone);
//                                                        --figures also writes the table's
//                                                        figures to FILE, for the scripts
//   bench_json --generate DIR                            only writes the inputs
//   bench_json --time-job JOB FILE RUNS                  the median milliseconds of one job
//   bench_json --cpu-job JOB FILE RUNS                   the same in processor time, and the
//                                                        least of the runs
//   bench_json --job JOB FILE                            one job, in a process of its own
//   bench_json --time-process save|... FILE RUNS         the median milliseconds of RUNS new
//                                                        processes of that job, less start-up
//   bench_json --export-once FILE                        one export; prints its peak memory
//   bench_json --fresh-page                              what a new 4 KiB page costs here
//   bench_json --machine                                 the processor and the kernel
//   bench_json --about                                   the same, and the compiler and
//                                                        simdjson's version, as figures are
//                                                        written (below)
//
// A JOB is the job of any row (Rows, below), or save or none: simdjson, simdjson-dom, rapidjson,
// export, or one of the reader's first stages alone, for a profiler: load (LoadJSONFile),
// describe (the blocks described) or tokens (and the tokens scanned), or a floor (floor: the file
// read in 64 KiB pieces; floor-buffer, into one new buffer; floor-mapped, mapped and every page
// touched). index (the reader's tokens found and counted) and simdjson-index (simdjson's first
// stage alone) do nearly the same work, kernel against kernel: the reader's also checks every
// escape, which simdjson leaves until a string is read. opml is the part every job shares, the
// OPML built from feeds already read.
//
// Figures, for the scripts (--figures, --about), are lines of four fields parted by tabs, after a
// line that names them: figure, input (10MB, 100MB, or empty for a word about the machine), value,
// and target (the most the value may be, or empty). A figure named "cpu-ms:JOB" is that row's
// median processor time; "A/B" is row A's median processor time over row B's.
//
// Orbelin's rows read with the widest kernel the build takes: the widest the processor runs, or, in
// a build for measuring one kernel (ORBELIN_WIDEST_KERNEL, which scripts/bench --kernel sets), that
// one. simdjson is put on the same instructions (its "haswell" beside the AVX2 kernel, and so on),
// as it would pick them itself on a processor that has no wider ones. Every table names the
// processor, the kernel and simdjson's implementation.
//
// "export" leaves the writing of the file out; "save" is the whole job the program does on a
// click: it also writes the file beside the old one, flushes it to disk and puts it in place.
//
// The inputs are generated with a fixed seed into DIR (by default "bench-data" beside the
// program, in the build folder) and kept there: one folder per size, each holding a
// "Preferences" file, and a "Local State" that lists them as profiles.
#include <benchmark/benchmark.h>
#include <cpuid.h>
#include <fcntl.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <simdjson.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Handlers.h"
#include "core/Error.h"
#include "export/Opml.h"
#include "json/FileReading.h"
#include "json/Scanner.h"
#include "json/Window.h"
#include "json/scan/Block.h"
#include "json/scan/Kernels.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orbelin::FeedEntry;

// --- The inputs ------------------------------------------------------------------------------

struct Input {
  std::string label;  // also the profile's folder and display name
  std::size_t bytes;  // about this size
  std::size_t feeds;
};

const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = {
      {"one-feed", 0, 1},
      {"10MB", 10'000'000, 5000},
      {"100MB", 100'000'000, 5000},
  };
  return inputs;
}

// Writes compact JSON, the way a browser writes its settings: no blanks at all.
class Writer {
 public:
  explicit Writer(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Pick(std::uint64_t n) { return random_() % n; }

  void Open(char bracket) {
    Next();
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void Name(std::string_view name) {
    Next();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    named_ = true;
  }
  void Raw(std::string_view value) {
    Next();
    out_ += value;
  }
  void String(std::string_view value) {
    Next();
    out_ += '"';
    out_ += value;
    out_ += '"';
  }

  // A number in one of JSON's forms, chosen at random.
  void Number() {
    switch (Pick(8)) {
      case 0:
        Raw(std::to_string(Pick(100000)));
        break;
      case 1:
        Raw("-" + std::to_string(1 + Pick(5000)));
        break;
      case 2:
        Raw(std::to_string(Pick(1000)) + "." + std::to_string(Pick(1000000)));
        break;
      case 3:
        Raw("-0." + std::to_string(Pick(1000)) + "e-" + std::to_string(Pick(300)));
        break;
      case 4:
        Raw(std::to_string(1 + Pick(9)) + "E+" + std::to_string(Pick(30)));
        break;
      case 5:
        Raw(std::to_string(1 + Pick(9)) + "." + std::to_string(Pick(100)) + "e" +
            std::to_string(Pick(20)));
        break;
      case 6:
        Raw(Pick(2) != 0 ? "0" : "-0");
        break;
      default:
        Raw("13" + std::to_string(100000000000 + Pick(900000000000)));  // a time stamp
        break;
    }
  }

  // Text as settings hold it: plain, raw non-ASCII, escapes of every kind.
  std::string Text(std::size_t words) {
    static const std::array<std::string_view, 12> kWords = {"settings",
                                                            "Zoë",
                                                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                                            "caf\\u00e9",
                                                            "line\\nbreak",
                                                            "tab\\t",
                                                            "quote\\\"d",
                                                            "path\\\\to",
                                                            "\\ud83d\\ude00",
                                                            "\xF0\x9F\x98\x80",
                                                            "a/b",
                                                            "Stra\xC3\x9F"
                                                            "e"};
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
      if (i != 0) text += ' ';
      text += kWords[Pick(kWords.size())];
    }
    return text;
  }

  std::string Id() {
    std::string id;
    for (int i = 0; i < 32; ++i) id += static_cast<char>('a' + Pick(16));
    return id;
  }

  std::string& Out() { return out_; }

 private:
  void Next() {
    if (named_) {
      named_ = false;
      return;
    }
    if (!first_) out_ += ',';
    first_ = false;
  }

  std::mt19937_64 random_;
  std::string out_;
  bool first_ = true;
  bool named_ = false;
};

// A settings object nested depth levels deep, with a decoy title and address on the way.
void Nested(Writer& w, int depth) {
  w.Open('{');
  w.Name("title");
  w.String("not a feed " + w.Text(2));
  w.Name("url");
  w.String("https://decoy.example/" + std::to_string(w.Pick(1000)));
  w.Name("value");
  w.Number();
  if (depth > 0) {
    w.Name("child");
    Nested(w, depth - 1);
  }
  w.Close('}');
}

// One extension's settings: long strings, lists, numbers and a deep settings tree.
void Extension(Writer& w) {
  w.Name(w.Id());
  w.Open('{');
  w.Name("active_permissions");
  w.Open('{');
  w.Name("api");
  w.Open('[');
  for (std::uint64_t i = 1 + w.Pick(8); i > 0; --i) w.String(w.Text(1));
  w.Close(']');
  w.Name("explicit_host");
  w.Open('[');
  for (std::uint64_t i = 1 + w.Pick(4); i > 0; --i) {
    w.String("https://*.example" + std::to_string(w.Pick(100)) + ".com/*");
  }
  w.Close(']');
  w.Close('}');
  w.Name("creation_flags");
  w.Number();
  w.Name("from_webstore");
  w.Raw(w.Pick(2) != 0 ? "true" : "false");
  w.Name("install_time");
  w.String(std::to_string(13300000000000000 + w.Pick(100000000000000)));
  w.Name("manifest");
  w.Open('{');
  w.Name("description");
  w.String(w.Text(40 + w.Pick(120)));
  w.Name("key");
  std::string key;
  for (std::uint64_t i = 300 + w.Pick(400); i > 0; --i) {
    key += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[w.Pick(64)];
  }
  w.String(key);
  w.Name("name");
  w.String(w.Text(3));
  w.Name("permissions");
  w.Open('[');
  for (std::uint64_t i = w.Pick(6); i > 0; --i) w.String(w.Text(1));
  w.Close(']');
  w.Name("version");
  w.String(std::to_string(w.Pick(30)) + "." + std::to_string(w.Pick(100)));
  w.Close('}');
  w.Name("path");
  w.String(
      "C:\\\\Users\\\\alice\\\\AppData\\\\Local\\\\Vivaldi\\\\User "
      "Data\\\\Default\\\\Extensions\\\\" +
      w.Id());
  w.Name("preferences");
  Nested(w, static_cast<int>(4 + w.Pick(16)));
  w.Name("state");
  w.Number();
  w.Name("was_installed_by_default");
  w.Raw("null");
  w.Close('}');
}

// Extensions until the text reaches limit bytes.
void Filler(Writer& w, std::string_view name, std::size_t limit) {
  w.Name(name);
  w.Open('{');
  w.Name("settings");
  w.Open('{');
  while (w.Out().size() < limit) Extension(w);
  w.Close('}');
  w.Close('}');
}

void Feeds(Writer& w, std::size_t count) {
  w.Name("vivaldi");
  w.Open('{');
  w.Name("rss");
  w.Open('{');
  w.Name("settings");
  w.Open('[');
  for (std::size_t i = 0; i < count; ++i) {
    w.Open('{');
    w.Name("title");
    switch (i % 4) {
      case 0:
        w.String("News " + std::to_string(i) + " & more <today>");
        break;
      case 1:
        w.String("Caf\\u00e9 \\\"Le Monde\\\" \\u2014 " + std::to_string(i));
        break;
      case 2:
        w.String("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E " + std::to_string(i));
        break;
      default:
        w.String(w.Text(4));
        break;
    }
    w.Name("url");
    w.String("https://feeds" + std::to_string(w.Pick(1000)) + ".example.com/rss/" +
             std::to_string(i) + ".xml?format=atom&lang=en");
    w.Name("update_interval");
    w.Number();
    w.Name("folder");
    w.Raw("null");
    w.Name("last_fetch");
    w.Number();
    w.Close('}');
  }
  w.Close(']');
  w.Name("enabled");
  w.Raw("true");
  w.Close('}');
  w.Close('}');
}

std::string MakePreferences(const Input& input) {
  Writer w(20261215);
  w.Open('{');
  w.Name("bookmark_bar");
  w.Open('{');
  w.Name("show_on_all_tabs");
  w.Raw("false");
  w.Close('}');
  Filler(w, "extensions", input.bytes / 2);
  Feeds(w, input.feeds);
  Filler(w, "sync_extensions", input.bytes);
  w.Close('}');
  return std::move(w.Out());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes the inputs that are missing; an input once written is kept (the seed is fixed).
void Generate(const fs::path& dir) {
  fs::create_directories(dir);
  std::string state = R"({"profile":{"info_cache":{)";
  bool first = true;
  for (const Input& input : Inputs()) {
    const fs::path file = dir / input.label / "Preferences";
    if (!fs::exists(file)) {
      fs::create_directories(file.parent_path());
      WriteFile(file, MakePreferences(input));
    }
    state +=
        std::string(first ? "" : ",") + "\"" + input.label + R"(":{"name":")" + input.label + "\"}";
    first = false;
  }
  state += "}}}";
  WriteFile(dir / "Local State", state);
}

// --- The machine and the kernels --------------------------------------------------------------

// The processor's name as it gives it, and the wide instructions that choose among the kernels.
std::string ProcessorName() {
  std::array<unsigned, 12> words{};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    if (__get_cpuid(0x80000002U + leaf, &words.at(4 * leaf), &words.at((4 * leaf) + 1),
                    &words.at((4 * leaf) + 2), &words.at((4 * leaf) + 3)) == 0) {
      return "unknown processor";
    }
  }
  std::string name(sizeof words, '\0');
  std::memcpy(name.data(), words.data(), sizeof words);
  name.resize(std::strlen(name.c_str()));
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  __builtin_cpu_init();
  std::string has;
  const std::array<std::pair<const char*, bool>, 6> features = {{
      {"avx2", __builtin_cpu_supports("avx2") != 0},
      {"avx512f", __builtin_cpu_supports("avx512f") != 0},
      {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
      {"avx512vbmi", __builtin_cpu_supports("avx512vbmi") != 0},
      {"avx512vbmi2", __builtin_cpu_supports("avx512vbmi2") != 0},
      {"gfni", __builtin_cpu_supports("gfni") != 0},
  }};
  for (const auto& [feature, present] : features) {
    if (present) has += std::string(has.empty() ? "" : " ") + feature;
  }
  return name + " (" + (has.empty() ? "no AVX2" : has) + ")";
}

// The simdjson implementation on the same instructions as a kernel of ours.
const char* SimdjsonPeer(std::string_view kernel) {
  if (kernel.starts_with("Avx512")) return "icelake";
  if (kernel == "Avx2") return "haswell";
  if (kernel == "Sse2") return "westmere";
  return "fallback";
}

// Puts simdjson on the instructions of the kernel Orbelin's rows read with, where it can run them.
void MatchSimdjson() {
  const auto* peer =
      simdjson::get_available_implementations()[SimdjsonPeer(orbelin::scan::WidestKernel().name)];
  if (peer != nullptr && peer->supported_by_runtime_system()) {
    simdjson::get_active_implementation() = peer;
  }
}

// The build's cap on the kernels, if it is a build for measuring one.
#ifdef ORBELIN_WIDEST_KERNEL
constexpr std::string_view kKernelCap = ORBELIN_WIDEST_KERNEL;
#else
constexpr std::string_view kKernelCap;
#endif

void PrintMachine() {
  const orbelin::scan::Kernel& kernel = orbelin::scan::WidestKernel();
  std::printf("processor: %s\n", ProcessorName().c_str());
  std::printf("Orbelin's rows: the %.*s kernel (%s); simdjson's rows: %s\n",
              static_cast<int>(kernel.name.size()), kernel.name.data(),
              kKernelCap.empty() ? "the widest this processor runs"
                                 : "a build that takes none wider, for measuring it",
              simdjson::get_active_implementation()->name().c_str());
}

// --- The system as the export sees it, on this machine -----------------------------------------

// The program's paths use backslashes; here they are this system's.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw orbelin::OsError(errno == ENOENT ? 2 : 5);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(fd_); }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] std::size_t Size() const {
    struct stat info = {};
    fstat(fd_, &info);
    return static_cast<std::size_t>(info.st_size);
  }

 private:
  int fd_;
};

// Mapped read-only and kept open, as the Win32 layer does it.
class MappedContent final : public orbelin::FileContent {
 public:
  explicit MappedContent(const std::string& path) : fd_(path), size_(fd_.Size()) {
    if (size_ == 0) return;
    view_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
    if (view_ == MAP_FAILED) throw orbelin::OsError(8);
    SetBytes(static_cast<const char*>(view_), size_);
  }
  MappedContent(const MappedContent&) = delete;
  MappedContent& operator=(const MappedContent&) = delete;
  ~MappedContent() override {
    if (size_ != 0) munmap(view_, size_);
  }

  // Read from the file at the offset, as the Win32 layer does; the view where a read fails.
  void CopyBytes(std::size_t offset, std::size_t length, char* out) const override {
    std::size_t done = 0;
    while (done < length) {
      const ssize_t got =
          pread(fd_.get(), out + done, length - done, static_cast<off_t>(offset + done));
      if (got <= 0) {
        FileContent::CopyBytes(offset + done, length - done, out + done);
        return;
      }
      done += static_cast<std::size_t>(got);
    }
  }

 private:
  Fd fd_;
  std::size_t size_;
  void* view_ = nullptr;
};

constexpr std::size_t kPiece = 64 * 1024;

// Writes bytes to path as the program does: a new file beside it, flushed to disk, then renamed
// over it in one step.
void ReplaceOnDisk(const fs::path& path, std::string_view bytes) {
  const fs::path temp = path.string() + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temp.string());
  bool good = true;
  while (good && !bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    good = put > 0;
    if (good) bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  good = good && fsync(fd) == 0;
  good = close(fd) == 0 && good;
  if (!good || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + path.string());
  }
}

class BenchOs final : public orbelin::Os {
 public:
  // The finished file's bytes. Unless a folder to save into is given, writing them is left out: a
  // disk's speed is not the reader's.
  std::string written;
  fs::path save_into;

  std::unique_ptr<orbelin::FileContent> ReadFile(const std::string& path) override {
    return std::make_unique<MappedContent>(Native(path));
  }
  void ReadThrough(const std::string& path) override {
    const Fd fd(Native(path));
    std::vector<char> piece(kPiece);
    while (read(fd.get(), piece.data(), piece.size()) > 0) {
    }
  }
  void ReplaceFile(const std::string& path, std::string_view bytes) override {
    if (!save_into.empty()) ReplaceOnDisk(save_into / path, bytes);
    if (keep) {
      written = bytes;
    } else {
      written_size = bytes.size();
    }
  }
  bool keep = true;  // a copy of the bytes, for comparing them; else only their size
  std::size_t written_size = 0;
  std::string FullPath(const std::string& path) override { return path; }
  std::string SystemErrorText(std::uint32_t code) override {
    return "Error " + std::to_string(code);
  }
  std::string GetCurrentUserName() override { return "alice"; }
  std::string LocalAppDataFolder() override { return {}; }
};

class SilentView final : public orbelin::View {
 public:
  explicit SilentView(std::string profile) : profile_(std::move(profile)) {}
  std::vector<std::string> shown;
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  void ShowFailure(const std::string& text) override { shown.push_back("failure: " + text); }
  void AddProfile(const std::string&) override {}
  [[nodiscard]] std::string TokenText() const override { return "0123456789ABCDEF"; }
  [[nodiscard]] std::string ProfileText() const override { return profile_; }

 private:
  std::string profile_;
};

// The click on "Save the Feeds": the probe, the load, the walk, the finished bytes.
std::string OrbelinJob(const fs::path& dir, const std::string& label, bool keep = true,
                       std::size_t* size = nullptr, const fs::path& save_into = {}) {
  orbelin::AppState state;
  state.UserDataDir = dir.string() + "\\";
  state.ProfileDirs.Add(label, label);
  BenchOs os;
  os.keep = keep;
  os.save_into = save_into;
  SilentView view(label);
  orbelin::btnSaveClick(state, os, view);
  if (view.shown != std::vector<std::string>{"Opml file is saved!"}) {
    throw std::runtime_error("the export did not finish: " +
                             (view.shown.empty() ? std::string("no message") : view.shown[0]));
  }
  if (size != nullptr) *size = keep ? os.written.size() : os.written_size;
  return std::move(os.written);
}

// --- The baselines ----------------------------------------------------------------------------

std::string ReadWhole(const std::string& path) {
  const Fd fd(path);
  std::string bytes(fd.Size(), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

// The text of the feed that a member of that name sets, as the export takes them; nullptr for any
// other member.
std::string* FeedText(FeedEntry& feed, std::string_view name) {
  return name == "title" ? &feed.title : name == "url" ? &feed.url : nullptr;
}

std::vector<FeedEntry> SimdjsonFeeds(const std::string& path) {
  static simdjson::ondemand::parser parser;  // reused, as its documentation advises
  const simdjson::padded_string json = simdjson::padded_string::load(path);
  // Its first stage indexes the whole text and checks all of its UTF-8.
  simdjson::ondemand::document doc = parser.iterate(json);
  std::vector<FeedEntry> feeds;
  simdjson::ondemand::array settings = doc["vivaldi"]["rss"]["settings"].get_array();
  for (simdjson::ondemand::value element : settings) {
    FeedEntry& feed = feeds.emplace_back();
    for (simdjson::ondemand::field field : element.get_object()) {
      std::string* into = FeedText(feed, field.unescaped_key());
      if (into == nullptr) continue;
      simdjson::ondemand::value value = field.value();
      switch (value.type()) {
        case simdjson::ondemand::json_type::string:
          *into = std::string_view(value.get_string());
          break;
        case simdjson::ondemand::json_type::object:
        case simdjson::ondemand::json_type::array:
          into->clear();
          break;
        default:
          *into = value.raw_json_token();
          break;
      }
    }
  }
  return feeds;
}

std::string SimdjsonJob(const std::string& path) { return orbelin::BuildOpml(SimdjsonFeeds(path)); }

// simdjson's first stage alone, which On-Demand runs over the whole text before any value is
// asked for: the file read into its buffer, every byte classified, the UTF-8 checked and the
// tokens indexed. It is nearly the work of the reader's stages up to its tokens (escapes are left
// until a string is read), so the two compare kernel against kernel.
std::size_t SimdjsonIndexJob(const std::string& path) {
  static simdjson::ondemand::parser parser;
  const simdjson::padded_string json = simdjson::padded_string::load(path);
  simdjson::ondemand::document doc;
  if (parser.iterate(json).get(doc) != simdjson::SUCCESS) {
    throw std::runtime_error("simdjson could not index " + path);
  }
  return json.size();
}

// simdjson's DOM reader checks the grammar of every value and keeps them all, as LoadJSONFile must,
// where On-Demand checks only the values it is walked over and steps across the rest: the same
// job with the same checks.
std::vector<FeedEntry> SimdjsonDomFeeds(const std::string& path) {
  static simdjson::dom::parser parser;  // reused, as its documentation advises
  const simdjson::padded_string json = simdjson::padded_string::load(path);
  const simdjson::dom::element doc = parser.parse(json);
  std::vector<FeedEntry> feeds;
  const simdjson::dom::array settings = doc["vivaldi"]["rss"]["settings"].get_array();
  for (const simdjson::dom::element element : settings) {
    FeedEntry& feed = feeds.emplace_back();
    for (const simdjson::dom::key_value_pair field : element.get_object()) {
      std::string* into = FeedText(feed, field.key);
      if (into == nullptr) continue;
      switch (field.value.type()) {
        case simdjson::dom::element_type::STRING:
          *into = std::string_view(field.value.get_string());
          break;
        case simdjson::dom::element_type::OBJECT:
        case simdjson::dom::element_type::ARRAY:
          into->clear();
          break;
        default:
          *into = simdjson::minify(field.value);  // a number as the DOM keeps it
          break;
      }
    }
  }
  return feeds;
}

std::string SimdjsonDomJob(const std::string& path) {
  return orbelin::BuildOpml(SimdjsonDomFeeds(path));
}

// The SAX reader with UTF-8 checking; numbers are kept as written.
class FeedHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FeedHandler> {
 public:
  std::vector<FeedEntry> feeds;

  bool StartObject() {
    Push(Role(true));
    if (InFeed(1)) SetText({});
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Pop(); }
  bool StartArray() {
    Push(Role(false));
    if (InFeed(1)) SetText({});
    return true;
  }
  bool EndArray(rapidjson::SizeType) { return Pop(); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    frames_.back().key.assign(text, length);
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (InFeed(0)) SetText({text, length});
    return true;
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return String(text, length, false);
  }
  bool Bool(bool value) { return String(value ? "true" : "false", value ? 4 : 5, false); }
  bool Null() { return String("null", 4, false); }

 private:
  enum Kind { kOther, kTop, kVivaldi, kRss, kSettings, kFeed };
  struct Frame {
    Kind kind;
    std::string key;
  };

  Kind Role(bool object) const {
    if (frames_.empty()) return object ? kTop : kOther;
    const Frame& parent = frames_.back();
    if (object && parent.kind == kTop && parent.key == "vivaldi" && !seen_vivaldi_) return kVivaldi;
    if (object && parent.kind == kVivaldi && parent.key == "rss") return kRss;
    if (!object && parent.kind == kRss && parent.key == "settings") return kSettings;
    if (object && parent.kind == kSettings) return kFeed;
    return kOther;
  }
  void Push(Kind kind) {
    if (kind == kVivaldi) seen_vivaldi_ = true;
    if (kind == kFeed) feeds.emplace_back();
    frames_.push_back({kind, {}});
  }
  bool Pop() {
    frames_.pop_back();
    return true;
  }
  // Whether the value now read is a member of a feed (an object or array just opened: one down).
  bool InFeed(std::size_t up) const {
    return frames_.size() > up && frames_[frames_.size() - 1 - up].kind == kFeed;
  }
  void SetText(std::string_view text) {
    const std::string& key =
        frames_[frames_.size() - 1 - (frames_.back().kind == kFeed ? 0 : 1)].key;
    if (std::string* into = FeedText(feeds.back(), key)) *into = text;
  }

  std::vector<Frame> frames_;
  bool seen_vivaldi_ = false;
};

std::string RapidJsonJob(const std::string& path) {
  std::string bytes = ReadWhole(path);
  FeedHandler handler;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(bytes.c_str());
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseIterativeFlag;
  if (!reader.Parse<kFlags>(stream, handler)) {
    throw std::runtime_error(std::string("RapidJSON: ") +
                             rapidjson::GetParseError_En(reader.GetParseErrorCode()));
  }
  return orbelin::BuildOpml(handler.feeds);
}

// --- The floor --------------------------------------------------------------------------------

std::size_t ReadIntoBuffer(const std::string& path) { return ReadWhole(path).size(); }

std::size_t ReadInPieces(const std::string& path) {
  const Fd fd(path);
  std::vector<char> piece(kPiece);
  std::size_t total = 0;
  for (ssize_t got; (got = read(fd.get(), piece.data(), piece.size())) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  return total;
}

// The reader's first stages alone, as LoadJSONFile runs them, for what each costs beside reading
// the file: the window filled from the file a turn at a time and every block described by the
// kernel, its UTF-8 checked (the last, partial block left out); and, with tokens, also the block
// scan and the tokens written and taken, as the grammar would take them.
std::size_t DescribeStage(const std::string& path) {
  const MappedContent content(path);
  const orbelin::scan::Kernel& kernel = orbelin::scan::WidestKernel();
  orbelin::Window window(content);
  std::array<orbelin::scan::BlockMasks, orbelin::kTurnBlocks> masks{};
  const std::size_t size = content.size();
  std::size_t at = 0;
  // The quote masks are folded into the word the stage gives back. Counting their bits would cost
  // more than it shows: built for any x86-64, std::popcount is a call into the compiler's library,
  // which took an eighth of this stage.
  std::uint64_t folded = 0;
  while (size - at >= orbelin::scan::kBlock) {
    const std::size_t blocks = std::min(orbelin::kTurnBlocks, (size - at) / orbelin::scan::kBlock);
    window.Hold(at - std::min<std::size_t>(16, at),
                at + (orbelin::kTurnBlocks * orbelin::scan::kBlock) + orbelin::kAhead);
    const unsigned char* const before = at >= 16 ? window.At(at - 16) : nullptr;
    if (!kernel.describe(window.At(at), blocks, before, true, masks.data())) return 0;
    for (std::size_t b = 0; b < blocks; ++b) folded ^= masks[b].quote;
    at += blocks * orbelin::scan::kBlock;
  }
  return static_cast<std::size_t>(folded);
}

// With take_first_bytes each token's first byte is taken, as the grammar takes it; without, the
// tokens' offsets are only counted, which is what simdjson's first stage does (SimdjsonIndexJob).
std::size_t TokenStage(const std::string& path, bool take_first_bytes = true) {
  const MappedContent content(path);
  orbelin::Scanner scanner(content, orbelin::scan::WidestKernel(), 0, true);
  std::size_t tokens = 0;
  for (auto turn = scanner.NextTokens(); !turn.empty(); turn = scanner.NextTokens()) {
    if (!take_first_bytes) {
      tokens += turn.size();
      continue;
    }
    for (const std::uint32_t at : turn) {
      if (*scanner.TextWindow().At(at) != 0) ++tokens;
    }
  }
  return tokens;
}

std::size_t LoadStage(const std::string& path) {
  BenchOs os;
  const orbelin::JsonDocument document = orbelin::LoadJSONFile(os, path);
  return document.Root().Count();
}

// What every job ends with, the same code for all: the OPML bytes built from feeds already read.
std::size_t BuildOpmlAlone(const std::string& path) {
  static std::map<std::string, std::vector<FeedEntry>> feeds;
  auto found = feeds.find(path);
  if (found == feeds.end()) found = feeds.emplace(path, SimdjsonFeeds(path)).first;
  return orbelin::BuildOpml(found->second).size();
}

std::size_t MapAndTouch(const std::string& path) {
  MappedContent content(path);
  std::size_t sum = 0;
  for (std::size_t i = 0; i < content.size(); i += 4096) {
    sum += static_cast<unsigned char>(content.data()[i]);
  }
  return sum;
}

// --- Rows and the table -----------------------------------------------------------------------

// One job by name on one profile's file: the size of the OPML it built, or for a stage of the
// reader a count it made.
std::size_t RunJob(const std::string& job, const fs::path& file) {
  if (job == "none") return 0;
  if (job == "floor") return ReadInPieces(file.string());
  if (job == "floor-buffer") return ReadIntoBuffer(file.string());
  if (job == "floor-mapped") return MapAndTouch(file.string());
  if (job == "opml") return BuildOpmlAlone(file.string());
  if (job == "load") return LoadStage(file.string());
  if (job == "describe") return DescribeStage(file.string());
  if (job == "tokens") return TokenStage(file.string());
  if (job == "index") return TokenStage(file.string(), false);
  if (job == "rapidjson") return RapidJsonJob(file.string()).size();
  if (job == "simdjson") return SimdjsonJob(file.string()).size();
  if (job == "simdjson-dom") return SimdjsonDomJob(file.string()).size();
  if (job == "simdjson-index") return SimdjsonIndexJob(file.string());
  if (job != "export" && job != "save") throw std::runtime_error("no job named " + job);
  const fs::path dir = file.parent_path().parent_path();
  fs::path save_into;
  if (job == "save") {
    save_into = dir / "saved";
    fs::create_directories(save_into);
  }
  std::size_t size = 0;
  (void)OrbelinJob(dir, file.parent_path().filename().string(), false, &size, save_into);
  return size;
}

struct Row {
  const char* job;   // the job it repeats (RunJob), which also names its figures
  const char* name;  // what the tables call it
};

std::string PreferencesOf(const fs::path& dir, const std::string& label) {
  return (dir / label / "Preferences").string();
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"floor-buffer", "floor: read into one new buffer"},
      {"floor", "floor: read in 64 KiB pieces"},
      {"floor-mapped", "floor: map and touch every page"},
      {"opml", "shared: OPML from the feeds alone"},
      {"describe", "stage: read, blocks described"},
      {"tokens", "stage: and the tokens scanned"},
      {"index", "stage: tokens counted (index)"},
      {"load", "LoadJSONFile"},
      {"export", "Orbelin export"},
      {"rapidjson", "RapidJSON SAX, UTF-8 checked"},
      {"simdjson", "simdjson On-Demand"},
      {"simdjson-dom", "simdjson DOM, every value checked"},
      {"simdjson-index", "simdjson's first stage (index)"},
  };
  return rows;
}

// Keeps the medians of every row, to print them side by side once all have run.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double real_ms = 0;
    double cpu_ms = 0;  // user and system time of the process's thread: what the job itself cost
  };
  std::map<std::string, Median> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        // In the run's own unit, which GetTimeUnitMultiplier turns seconds into.
        const double to_ms = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        medians[run.run_name.function_name] = {run.GetAdjustedRealTime() * to_ms,
                                               run.GetAdjustedCPUTime() * to_ms};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Starts this program (self) with the arguments, its files as actions say: the child, or -1.
pid_t StartSelf(const std::string& self, std::vector<std::string> args,
                const posix_spawn_file_actions_t& actions) {
  args.insert(args.begin(), self);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  return posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0 ? child
                                                                                         : -1;
}

// One export in a new process of this program, which reports its own peak.
std::string PeakOfOneExport(const std::string& self, const fs::path& file) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "?";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const pid_t child = StartSelf(self, {"--export-once", file.string()}, actions);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  std::array<char, 256> buffer;
  for (ssize_t got; (got = read(pipe_fds[0], buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  if (child != -1) waitpid(child, nullptr, 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

double MedianMs(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// --- One job a process ------------------------------------------------------------------------
// The rows above repeat each job in one process, so a baseline that reads into a new buffer may
// get memory back that an earlier repetition already paid for. A user's export runs once: these
// start a new process of this program for every job and time it from outside.

struct ProcessTimes {
  double wall_ms;  // from the start to the reaped child
  double cpu_ms;   // user and system time the system accounted to the child
};

ProcessTimes TimeProcess(const std::string& self, const std::string& job, const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = StartSelf(self, {"--job", job, file.string()}, actions);
  posix_spawn_file_actions_destroy(&actions);
  if (child == -1) throw std::runtime_error("cannot start " + self);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the " + job + " job failed in its own process");
  }
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return {wall.count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

void PrintOneJobAProcess(const std::string& self, const fs::path& dir) {
  const std::array<const char*, 4> jobs = {"none", "export", "simdjson", "save"};
  const std::array<const char*, 4> names = {"start-up alone (no job)", "Orbelin export",
                                            "simdjson On-Demand", "Orbelin save, file written"};
  std::printf(
      "\none job a process: every round starts this program once for each job, in turn; medians "
      "of the rounds,\nratios pair by pair within a round, and of the medians less the start-up "
      "alone\n");
  std::printf("%-34s %8s %8s %10s %10s %12s\n", "", "wall ms", "cpu ms", "wall/simd", "cpu/simd",
              "less start");
  for (const Input& input : Inputs()) {
    if (input.bytes == 0) continue;
    const fs::path file = PreferencesOf(dir, input.label);
    const int rounds = input.bytes >= 50'000'000 ? 9 : 21;
    std::array<std::vector<double>, jobs.size()> wall, cpu;
    std::vector<double> wall_ratio, cpu_ratio;
    for (int round = 0; round <= rounds; ++round) {
      std::array<ProcessTimes, jobs.size()> took{};
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::size_t job = (i + static_cast<std::size_t>(round)) % jobs.size();
        took[job] = TimeProcess(self, jobs[job], file);
      }
      if (round == 0) continue;  // warms the file cache and the program's own pages
      for (std::size_t job = 0; job < jobs.size(); ++job) {
        wall[job].push_back(took[job].wall_ms);
        cpu[job].push_back(took[job].cpu_ms);
      }
      wall_ratio.push_back(took[1].wall_ms / took[2].wall_ms);
      cpu_ratio.push_back(took[1].cpu_ms / took[2].cpu_ms);
    }
    std::printf("%s (%d rounds)\n", input.label.c_str(), rounds);
    const double start_wall = MedianMs(wall[0]);
    for (std::size_t job = 0; job < jobs.size(); ++job) {
      std::printf("  %-32s %8.1f %8.1f", names[job], MedianMs(wall[job]), MedianMs(cpu[job]));
      if (job == 1) {
        std::printf(" %10.2f %10.2f %12.2f", MedianMs(wall_ratio), MedianMs(cpu_ratio),
                    (MedianMs(wall[1]) - start_wall) / (MedianMs(wall[2]) - start_wall));
      } else if (job == 3) {
        std::printf(" %10s %10s %12.2f", "", "",
                    (MedianMs(wall[3]) - start_wall) / (MedianMs(wall[2]) - start_wall));
      }
      std::printf("\n");
    }
  }
}

std::size_t StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field)));
  }
  return 0;
}

// Peak resident memory of one export, beyond what the process held before it: the resident
// pages of the mapped file count, as do the nodes and the output.
int ExportOnce(const fs::path& file) {
  const std::size_t before = StatusKb("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak from now
  const std::size_t opml = RunJob("export", file);
  const std::size_t peak = StatusKb("VmHWM:");
  const double mb = static_cast<double>(peak - before) * 1024 / 1e6;
  const double ratio =
      static_cast<double>(peak - before) * 1024 / static_cast<double>(fs::file_size(file));
  std::printf("%.1f MB, %.2f x the file (%zu bytes of OPML)\n", mb, ratio, opml);
  return 0;
}

// Wall milliseconds of one job in a new process, less a new process that does nothing: the
// medians of runs of each, started in turn after one of each to warm the caches.
int TimeProcessJob(const std::string& self, const std::string& job, const fs::path& file,
                   int runs) {
  if (runs < 1) throw std::runtime_error("at least one run is timed");
  std::vector<double> times, empty;
  for (int i = 0; i <= runs; ++i) {
    const double took = TimeProcess(self, job, file).wall_ms;
    const double none = TimeProcess(self, "none", file).wall_ms;
    if (i == 0) continue;
    times.push_back(took);
    empty.push_back(none);
  }
  std::printf("%.1f\n", MedianMs(times) - MedianMs(empty));
  return 0;
}

// What a page of new memory costs this machine: a new mapping, each of its pages written once,
// the median of a few. Where this is dear (a virtual machine, say), a reader that loads a whole
// file into new memory pays for it in a way one that reads through a small window does not.
double FreshPageMicros() {
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  constexpr std::size_t kPage = 4096;
  std::vector<double> each;
  for (int round = 0; round < 5; ++round) {
    void* memory =
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map new memory");
    auto* bytes = static_cast<volatile char*>(memory);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < kBytes; at += kPage) bytes[at] = 1;
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    munmap(memory, kBytes);
    each.push_back(took.count() / static_cast<double>(kBytes / kPage));
  }
  return MedianMs(each);
}

void PrintFreshPage() {
  const double micros = FreshPageMicros();
  std::printf("a fresh 4 KiB page of memory costs %.2f us on this machine (%s)\n", micros,
              micros >= 2.0 ? "dear" : "cheap");
}

// The processor time this thread has taken, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return (static_cast<double>(now.tv_sec) * 1e3) + (static_cast<double>(now.tv_nsec) / 1e6);
}

// The median milliseconds of runs of the job, by the wall clock or, with cpu, in processor time,
// which on a busy machine leaves out the waits for a processor.
int TimeJob(const std::string& job, const fs::path& file, int runs, bool cpu) {
  if (runs < 1) throw std::runtime_error("at least one run is timed");
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadCpuMs();
    benchmark::DoNotOptimize(RunJob(job, file));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (i != 0) times.push_back(cpu ? ThreadCpuMs() - cpu_start : took.count());  // warms up first
  }
  // In processor time the least of the runs is printed too: it is what the job costs where the
  // other work of a busy machine has disturbed it least.
  if (cpu) {
    std::printf("%.2f %.2f\n", MedianMs(times), *std::min_element(times.begin(), times.end()));
  } else {
    std::printf("%.2f\n", MedianMs(times));
  }
  return 0;
}

// --- Figures for the scripts ------------------------------------------------------------------

// The most LoadJSONFile may take, as a multiple of reading the file in 64 KiB pieces.
int LoadTarget(const Input& input) { return input.bytes >= 50'000'000 ? 5 : 7; }

// The most the export may take against simdjson On-Demand, where there is a target: at 100 MB
// simdjson loads the whole file into new memory, which says more about the machine than the reader.
std::string ExportTarget(const Input& input) { return input.bytes >= 50'000'000 ? "" : "1.0"; }

struct Figure {
  std::string name;
  std::string input;  // empty for a word about the machine
  std::string value;
  std::string target;

  [[nodiscard]] std::string Line() const {
    return name + '\t' + input + '\t' + value + '\t' + target + '\n';
  }
};

std::string Number(double value) {
  std::ostringstream text;
  text << value;  // six significant digits, as printf's %g
  return text.str();
}

std::string CompilerName() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

// The machine, the build and the baseline a run's figures come from.
std::vector<Figure> AboutFigures() {
  const std::string_view kernel = orbelin::scan::WidestKernel().name;
  return {
      {"processor", "", ProcessorName(), ""},
      {"processors", "", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)), ""},
      {"kernel", "", std::string(kernel), ""},
      {"simdjson-implementation", "", simdjson::get_active_implementation()->name(), ""},
      {"simdjson-version", "",
       std::to_string(simdjson::SIMDJSON_VERSION_MAJOR) + "." +
           std::to_string(simdjson::SIMDJSON_VERSION_MINOR) + "." +
           std::to_string(simdjson::SIMDJSON_VERSION_REVISION),
       ""},
      {"compiler", "", CompilerName(), ""},
      {"fresh-page-us", "", Number(FreshPageMicros()), ""},
  };
}

// The rows' medians in processor time, and the ratios the targets are set on, into path.
void WriteFigures(const std::string& path,
                  const std::map<std::string, TableReporter::Median>& medians) {
  std::vector<Figure> figures = AboutFigures();
  for (const Input& input : Inputs()) {
    if (input.bytes == 0) continue;
    const auto cpu = [&](std::string_view job) {
      for (const Row& row : Rows()) {
        if (row.job != job) continue;
        const auto found = medians.find(std::string(row.name) + " / " + input.label);
        if (found != medians.end()) return found->second.cpu_ms;
      }
      return 0.0;
    };
    for (const Row& row : Rows()) {
      if (cpu(row.job) != 0) {
        figures.push_back(
            {std::string("cpu-ms:") + row.job, input.label, Number(cpu(row.job)), ""});
      }
    }
    const auto ratio = [&](std::string_view of, std::string_view to, std::string target) {
      if (cpu(of) != 0 && cpu(to) != 0) {
        figures.push_back({std::string(of) + "/" + std::string(to), input.label,
                           Number(cpu(of) / cpu(to)), std::move(target)});
      }
    };
    ratio("load", "floor", std::to_string(LoadTarget(input)));
    ratio("export", "simdjson", ExportTarget(input));
    ratio("export", "simdjson-dom", "");
    ratio("export", "rapidjson", "");
    ratio("index", "simdjson-index", "");
  }
  std::ofstream out(path, std::ios::trunc);
  out << "figure\tinput\tvalue\ttarget\n";
  for (const Figure& figure : figures) out << figure.Line();
  if (!out) throw std::runtime_error("cannot write " + path);
}

fs::path DefaultDataDir(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::canonical("/proc/self/exe", error);
  return (error ? fs::path(argv0) : self).parent_path() / "bench-data";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  if (!kKernelCap.empty() && orbelin::scan::WidestKernel().name != kKernelCap) {
    std::fprintf(stderr, "bench_json: this processor does not run the %.*s kernel\n",
                 static_cast<int>(kKernelCap.size()), kKernelCap.data());
    return 1;
  }
  MatchSimdjson();
  try {
    if (args.size() == 3 && args[1] == "--generate") {
      Generate(args[2]);
      return 0;
    }
    if (args.size() == 5 && (args[1] == "--time-job" || args[1] == "--cpu-job")) {
      return TimeJob(args[2], args[3], std::stoi(args[4]), args[1] == "--cpu-job");
    }
    if (args.size() == 3 && args[1] == "--export-once") return ExportOnce(args[2]);
    if (args.size() == 5 && args[1] == "--time-process") {
      return TimeProcessJob(fs::canonical("/proc/self/exe").string(), args[2], args[3],
                            std::stoi(args[4]));
    }
    if (args.size() == 2 && args[1] == "--fresh-page") {
      PrintFreshPage();
      return 0;
    }
    if (args.size() == 2 && args[1] == "--machine") {
      PrintMachine();
      return 0;
    }
    if (args.size() == 2 && args[1] == "--about") {
      for (const Figure& figure : AboutFigures()) std::cout << figure.Line();
      return 0;
    }
    if (args.size() == 4 && args[1] == "--job") {
      std::printf("%zu\n", RunJob(args[2], args[3]));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_json: %s\n", e.what());
    return 1;
  }

  fs::path dir = DefaultDataDir(argv[0]);
  bool rows_only = false;
  std::string figures_file;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--data" && i + 1 < argc) {
      dir = argv[++i];
      continue;
    }
    if (std::string_view(argv[i]) == "--figures" && i + 1 < argc) {
      figures_file = argv[++i];
      continue;
    }
    if (std::string_view(argv[i]) == "--rows-only") {
      rows_only = true;
      continue;
    }
    rest.push_back(argv[i]);
  }
  Generate(dir);

  // Every job must give the same OPML bytes, or the comparison would be of different work.
  for (const Input& input : Inputs()) {
    const std::string ours = OrbelinJob(dir, input.label);
    if (SimdjsonJob(PreferencesOf(dir, input.label)) != ours ||
        SimdjsonDomJob(PreferencesOf(dir, input.label)) != ours ||
        RapidJsonJob(PreferencesOf(dir, input.label)) != ours) {
      std::fprintf(stderr, "bench_json: the readers disagree on %s\n", input.label.c_str());
      return 1;
    }
  }

  std::vector<std::string> names;
  for (const Input& input : Inputs()) {
    if (input.bytes == 0) continue;  // too small to say anything about speed
    const auto bytes = static_cast<std::int64_t>(fs::file_size(PreferencesOf(dir, input.label)));
    for (const Row& row : Rows()) {
      const std::string name = std::string(row.name) + " / " + input.label;
      names.push_back(name);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [job = std::string(row.job), file = PreferencesOf(dir, input.label),
           bytes](benchmark::State& state) {
            for (auto _ : state) {
              benchmark::DoNotOptimize(RunJob(job, file));
            }
            state.SetBytesProcessed(state.iterations() * bytes);
          })
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(7)
          ->ReportAggregatesOnly(true);
    }
  }
  // Repetitions of all rows in a random order rather than each row's in a row, so that a busy
  // spell of the machine does not fall on one row alone.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  rest.insert(rest.begin() + 1, interleave.data());
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The table: medians, speed, and each row against the floor and the two readers. On a shared
  // machine the wall-clock time also holds the waits for a processor; the thread's processor time
  // (user and system, page faults included) is what the job itself cost.
  std::printf("\n");
  PrintFreshPage();
  PrintMachine();
  std::printf(
      "medians of 7 runs, interleaved; ratios of processor time, and of wall time to "
      "simdjson\n");
  std::printf("%-34s %8s %8s %8s %8s %8s %8s %8s %8s\n", "", "wall ms", "cpu ms", "MB/s cpu",
              "/buffer", "/mapped", "/Rapid", "/simdjson", "wall/simd");
  for (const Input& input : Inputs()) {
    if (input.bytes == 0) continue;
    const double mb = static_cast<double>(fs::file_size(PreferencesOf(dir, input.label))) / 1e6;
    const auto median = [&](const char* row) {
      const auto found = reporter.medians.find(std::string(row) + " / " + input.label);
      return found == reporter.medians.end() ? TableReporter::Median{} : found->second;
    };
    const TableReporter::Median buffer = median("floor: read into one new buffer");
    const TableReporter::Median mapped = median("floor: map and touch every page");
    const TableReporter::Median rapid = median("RapidJSON SAX, UTF-8 checked");
    const TableReporter::Median simd = median("simdjson On-Demand");
    std::printf("%s (%.1f MB)\n", input.label.c_str(), mb);
    for (const Row& row : Rows()) {
      const TableReporter::Median m = median(row.name);
      if (m.cpu_ms == 0) continue;
      std::printf("  %-32s %8.1f %8.1f %8.0f %8.2f %8.2f %8.2f %8.2f %8.2f\n", row.name, m.real_ms,
                  m.cpu_ms, mb / m.cpu_ms * 1e3, m.cpu_ms / buffer.cpu_ms, m.cpu_ms / mapped.cpu_ms,
                  m.cpu_ms / rapid.cpu_ms, m.cpu_ms / simd.cpu_ms, m.real_ms / simd.real_ms);
    }
  }
  // LoadJSONFile's stages, each the difference between a row and the one before it, against the
  // floor of reading the file through a small buffer, as the reader does.
  std::printf("\nLoadJSONFile by stage, processor time against reading in 64 KiB pieces:\n");
  for (const Input& input : Inputs()) {
    if (input.bytes == 0) continue;
    const auto cpu = [&](const char* row) {
      const auto found = reporter.medians.find(std::string(row) + " / " + input.label);
      return found == reporter.medians.end() ? 0.0 : found->second.cpu_ms;
    };
    const double floor = cpu("floor: read in 64 KiB pieces");
    const double described = cpu("stage: read, blocks described");
    const double tokens = cpu("stage: and the tokens scanned");
    const double load = cpu("LoadJSONFile");
    if (floor == 0 || described == 0 || tokens == 0 || load == 0) continue;
    std::printf(
        "  %-6s reading %.2f + describing the blocks %.2f + block scan and tokens %.2f + grammar "
        "and slots %.2f = %.2f x the floor (target <= %d)\n",
        input.label.c_str(), 1.0, (described - floor) / floor, (tokens - described) / floor,
        (load - tokens) / floor, load / floor, LoadTarget(input));
  }
  if (!figures_file.empty()) WriteFigures(figures_file, reporter.medians);
  if (rows_only) {
    benchmark::Shutdown();
    return 0;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  PrintOneJobAProcess(self, dir);
  std::printf("\npeak memory of one export (beyond the process before it):\n");
  for (const Input& input : Inputs()) {
    std::printf("  %-10s %s\n", input.label.c_str(),
                PeakOfOneExport(self, PreferencesOf(dir, input.label)).c_str());
  }
  benchmark::Shutdown();
  return 0;
}
