// Reading speed of the JSON reader on a large generated document shaped like a browser's settings
// file: nested objects, long arrays of feed records, strings with and without escapes, numbers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "json/JSONValue.h"

namespace {

constexpr std::size_t kTargetBytes = 64u << 20;

// Indentation and line breaks when pretty; none otherwise (the browser writes its files compact).
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  void Open(char bracket) {
    Next();
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  void Close(char bracket) {
    --depth_;
    if (!first_) Break();
    out_ += bracket;
    first_ = false;
  }
  void Name(const std::string& name) {
    Next();
    out_ += '"';
    out_ += name;
    out_ += pretty_ ? "\": " : "\":";
    named_ = true;
  }
  void Raw(const std::string& value) {
    Next();
    out_ += value;
  }
  void String(const std::string& value) { Raw('"' + value + '"'); }

  std::string& Text() { return out_; }

 private:
  // Starts a value or a name: a comma unless it comes first in its container, and a line break.
  void Next() {
    if (named_) {
      named_ = false;
      return;
    }
    if (!first_) out_ += ',';
    first_ = false;
    Break();
  }
  void Break() {
    if (pretty_ && depth_ > 0) {
      out_ += '\n';
      out_.append(static_cast<std::size_t>(depth_) * 3, ' ');
    }
  }

  std::string out_;
  bool pretty_;
  bool first_ = true;
  bool named_ = false;
  int depth_ = 0;
};

std::string MakeSettings(bool pretty) {
  std::mt19937_64 random(42);
  const auto pick = [&random](std::uint64_t n) { return random() % n; };
  Writer w(pretty);
  w.Open('{');
  w.Name("browser");
  w.Open('{');
  w.Name("window_placement");
  w.Open('{');
  for (const char* side : {"bottom", "left", "right", "top"}) {
    w.Name(side);
    w.Raw(std::to_string(pick(2000)));
  }
  w.Name("maximized");
  w.Raw("false");
  w.Close('}');
  w.Close('}');

  w.Name("vivaldi");
  w.Open('{');
  w.Name("rss");
  w.Open('{');
  w.Name("settings");
  w.Open('[');
  for (std::uint64_t i = 0; w.Text().size() < kTargetBytes; ++i) {
    w.Open('{');
    w.Name("title");
    switch (i % 4) {
      case 0:
        w.String("Daily news feed number " + std::to_string(i));
        break;
      case 1:
        w.String("Caf\\u00e9 \\\"Le Monde\\\" \\u2014 r\\u00e9sum\\u00e9 " + std::to_string(i));
        break;
      case 2:
        w.String("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x8B\xE3\x83\xA5 " +
                 std::to_string(i));
        break;
      default:
        w.String("Emoji \\ud83d\\ude00 and a path C:\\\\Users\\\\feeds\\\\" + std::to_string(i));
        break;
    }
    w.Name("url");
    w.String("https://feeds" + std::to_string(pick(1000)) + ".example.com/rss/" +
             std::to_string(i) + ".xml?format=atom&lang=en");
    w.Name("update_interval_minutes");
    w.Raw(std::to_string(15 * (1 + pick(96))));
    w.Name("last_update");
    w.Raw(std::to_string(1600000000000 + pick(100000000000)) + ".5e-3");
    w.Name("weight");
    w.Raw("-0." + std::to_string(pick(1000000)));
    w.Name("enabled");
    w.Raw(pick(2) ? "true" : "false");
    w.Name("folder");
    w.Raw("null");
    w.Name("tags");
    w.Open('[');
    for (std::uint64_t t = pick(4); t > 0; --t) w.String("tag" + std::to_string(pick(50)));
    w.Close(']');
    w.Name("state");
    w.Open('{');
    w.Name("unread");
    w.Raw(std::to_string(pick(500)));
    w.Name("etag");
    w.String("W/\\\"" + std::to_string(random()) + "\\\"");
    w.Close('}');
    w.Close('}');
  }
  w.Close(']');
  w.Close('}');
  w.Close('}');
  w.Close('}');
  w.Text() += '\n';
  return std::move(w.Text());
}

const std::string& Settings(bool pretty) {
  static const std::string compact = MakeSettings(false);
  static const std::string indented = MakeSettings(true);
  return pretty ? indented : compact;
}

void BM_ParseSettings(benchmark::State& state) {
  const std::string& text = Settings(state.range(0) != 0);
  if (orbelin::JSONDocument::Parse(text).Root().IsNone()) {
    state.SkipWithError("the generated document does not parse");
    return;
  }
  for (auto _ : state) {
    // The reader takes its bytes by value; copying them is the caller's cost, not the reader's.
    state.PauseTiming();
    std::string bytes = text;
    state.ResumeTiming();
    const orbelin::JSONDocument document = orbelin::JSONDocument::Parse(std::move(bytes));
    benchmark::DoNotOptimize(document.Root().Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseSettings)->ArgName("pretty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
