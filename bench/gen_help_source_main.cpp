// Writes a synthetic help source of about the given size to standard output.
//
//   gen_help_source <bytes> [seed] [--backward | --forward | --manual]
//
// The source is deterministic for a size and seed. Topics are of mixed size,
// from a few kilobytes up to index-like topics of 200 KB that hold thousands
// of links; text comes in wrapped and fixed paragraphs with about two links
// per kilobyte, split between earlier topics, later topics and names that are
// never defined. With --backward every link points to the topic itself or an
// earlier one instead, with --forward to a later one (the last topic's to
// itself); names keep their width, so the variants have the same size and
// differ only in how many references must be patched.
//
// --manual gives a profile closer to real manuals instead: thousands of
// short topics and some very long ones, long fixed tables, links mostly to
// nearby topics in both directions and a few hundred undefined names.
//
// The source stays within the compiler's limits: lines under 255 characters,
// paragraphs under 4096 bytes, at most 12000 topics plus 100 undefined names.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t maxTopics = 12000;
constexpr int undefinedNames = 100;
constexpr std::size_t indexTopicSize = std::size_t{200} * 1024;
constexpr std::size_t maxManualTopics = 15500;
constexpr std::size_t manualUndefinedNames = 300;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value in [low, high].
  std::size_t between(std::size_t low, std::size_t high) {
    return low + next() % (high - low + 1);
  }
  bool chance(unsigned percent) { return next() % 100 < percent; }

 private:
  std::uint64_t state_;
};

const char* const words[] = {
    "the",     "help",    "viewer",  "shows",  "a",       "topic",   "window",
    "when",    "user",    "presses", "key",    "each",    "line",    "of",
    "text",    "is",      "wrapped", "to",     "width",   "screen",  "menu",
    "command", "dialog",  "field",   "list",   "button",  "select",  "file",
    "open",    "save",    "close",   "editor", "program", "option",  "value",
    "default", "status",  "message", "error",  "warning", "context", "number",
    "name",    "page",    "index",   "return", "cursor",  "mark",    "block",
    "search",  "replace", "and",     "or",     "with",    "from",    "into",
    "for",     "this",    "that",    "every"};
constexpr std::size_t wordCount = sizeof words / sizeof words[0];

// Where links point: the usual mix, all one way, or the manual profile.
enum class Direction { mixed, backward, forward, manual };

struct Plan {
  std::vector<std::size_t> sizes;  // text bytes per topic
  std::vector<bool> isIndex;
};

Plan planTopics(std::size_t total, Random& rng) {
  Plan plan;
  std::size_t count = std::clamp<std::size_t>(total / 8192, 1, maxTopics);
  std::size_t average = std::max<std::size_t>(total / count, 512);
  std::size_t indexSize =
      std::min(indexTopicSize, std::max<std::size_t>(total / 10, 4096));
  std::size_t planned = 0;
  for (std::size_t i = 0; i < count && planned < total; ++i) {
    bool index = i % 200 == 100;
    std::size_t size =
        index ? indexSize : rng.between(average / 4, average * 7 / 4);
    plan.sizes.push_back(size);
    plan.isIndex.push_back(index);
    planned += size;
  }
  return plan;
}

// Mostly short topics, a few thousand medium ones and one very long topic in
// 300.
Plan planManual(std::size_t total, Random& rng) {
  Plan plan;
  std::size_t planned = 0;
  for (std::size_t i = 0; i < maxManualTopics && planned < total; ++i) {
    std::size_t size =
        rng.chance(60) ? rng.between(300, 3000) : rng.between(3000, 20000);
    if (i % 300 == 150)
      size = std::min(
          rng.between(std::size_t{100} * 1024, std::size_t{400} * 1024),
          std::max<std::size_t>(total / 10, 4096));
    plan.sizes.push_back(size);
    plan.isIndex.push_back(false);
    planned += size;
  }
  return plan;
}

class Writer {
 public:
  Writer(const Plan& plan, Random& rng, Direction direction)
      : plan_(plan), rng_(rng), direction_(direction) {}

  void topic(std::size_t id) {
    current_ = id;
    const bool manual = direction_ == Direction::manual;
    line_.assign(".topic ").append(topicName(id));
    if (id % (manual ? 50 : 10) == 3) line_.append(", ").append(name('A', id));
    flushLine();
    out_ += '\n';
    std::size_t start = out_.size();
    while (out_.size() - start < plan_.sizes[id]) {
      if (plan_.isIndex[id])
        indexParagraph();
      else if (manual && rng_.chance(25))
        tableParagraph();
      else if (rng_.chance(manual ? 25 : 15))
        fixedParagraph();
      else
        wrappedParagraph();
      out_ += '\n';
      if (out_.size() > (1u << 20)) drain();
    }
  }

  void drain() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 private:
  // Names have a fixed width, so both link variants have the same size.
  static std::string name(char prefix, std::size_t n) {
    std::string digits = std::to_string(n);
    std::string out(1, prefix);
    out.append(digits.size() < 5 ? 5 - digits.size() : 0, '0');
    out.append(digits);
    return out;
  }
  static std::string topicName(std::size_t id) { return name('T', id); }
  static std::string undefinedName(std::size_t n) { return name('U', n); }

  // A link target: earlier topic, later topic or an undefined name.
  // The random draws are the same in every direction, so the text is too.
  std::string target() {
    std::size_t topics = plan_.sizes.size();
    unsigned kind = static_cast<unsigned>(rng_.next() % 100);
    if (direction_ == Direction::manual) return manualTarget(kind, topics);
    if (direction_ == Direction::forward) {
      if (current_ + 1 < topics)
        return topicName(rng_.between(current_ + 1, topics - 1));
      rng_.next();
      return topicName(current_);
    }
    const bool backward = direction_ == Direction::backward;
    if (backward || kind < 45 || current_ + 1 >= topics) {
      if (kind >= 90 && !backward)
        return undefinedName(rng_.between(0, undefinedNames - 1));
      return topicName(rng_.between(0, current_));
    }
    if (kind < 90) return topicName(rng_.between(current_ + 1, topics - 1));
    return undefinedName(rng_.between(0, undefinedNames - 1));
  }

  // Nine in ten near the topic, either way; a few anywhere or undefined.
  std::string manualTarget(unsigned kind, std::size_t topics) {
    if (kind < 3)
      return undefinedName(rng_.between(0, manualUndefinedNames - 1));
    if (kind < 10) return topicName(rng_.between(0, topics - 1));
    const std::size_t low = current_ < 25 ? 0 : current_ - 25;
    return topicName(rng_.between(low, std::min(current_ + 25, topics - 1)));
  }

  void link() {
    line_ += '{';
    if (rng_.chance(30))
      line_.append(words[rng_.next() % wordCount]).append(" topic:");
    line_.append(target()).append("}");
  }

  void word() { line_ += words[rng_.next() % wordCount]; }

  void flushLine() {
    out_ += line_;
    out_ += '\n';
    line_.clear();
  }

  // About two links per kilobyte of ordinary text.
  void textLine(std::size_t width) {
    while (line_.size() < width) {
      if (!line_.empty() && line_.back() != ' ') line_ += ' ';
      if (rng_.between(0, 110) == 0)
        link();
      else
        word();
    }
    flushLine();
  }

  void wrappedParagraph() {
    for (std::size_t lines = rng_.between(2, 10); lines > 0; --lines)
      textLine(rng_.between(50, 75));
  }

  void fixedParagraph() {
    for (std::size_t lines = rng_.between(2, 8); lines > 0; --lines) {
      line_ = "    ";
      textLine(rng_.between(20, 60));
    }
  }

  // A long table: up to 40 indented lines, within the paragraph limit.
  void tableParagraph() {
    for (std::size_t lines = rng_.between(10, 40); lines > 0; --lines) {
      line_ = "  ";
      textLine(rng_.between(30, 60));
    }
  }

  // Index-like: one link per line with a short description, about 15 links
  // per kilobyte.
  void indexParagraph() {
    for (std::size_t lines = 0; lines < 30; ++lines) {
      line_ = "  ";
      link();
      line_ += "  ";
      textLine(rng_.between(40, 60));
    }
  }

  const Plan& plan_;
  Random& rng_;
  Direction direction_;
  std::size_t current_ = 0;
  std::string line_;
  std::string out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: gen_help_source <bytes> [seed] [--backward | --forward | "
        "--manual]\n",
        stderr);
    return 2;
  }
  std::size_t total = std::strtoull(argv[1], nullptr, 10);
  std::uint64_t seed = 1;
  Direction direction = Direction::mixed;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--backward") == 0)
      direction = Direction::backward;
    else if (std::strcmp(argv[i], "--forward") == 0)
      direction = Direction::forward;
    else if (std::strcmp(argv[i], "--manual") == 0)
      direction = Direction::manual;
    else
      seed = std::strtoull(argv[i], nullptr, 10);
  }
  Random planRng(seed);
  Plan plan = direction == Direction::manual ? planManual(total, planRng)
                                             : planTopics(total, planRng);
  // The text comes from its own generator so that both link variants share
  // every word and every choice of link position.
  Random textRng(seed * 7919 + 1);
  Writer writer(plan, textRng, direction);
  for (std::size_t id = 0; id < plan.sizes.size(); ++id) writer.topic(id);
  writer.drain();
  return 0;
}
