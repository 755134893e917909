/*
 * Writes a random help source from a seed. It first plans the names of all topics, so that
 * references can lead forward as well as back, and then writes the headers and paragraphs in the
 * planned order. All choices draw from one generator, so adding, removing or moving a single draw
 * changes the text that a seed gives.
 */
#include "testkit/random_source.h"

#include <random>
#include <string_view>
#include <vector>

namespace testkit {

namespace {

// Some words hold braces, colons, tabs or bytes outside ASCII. None begins with a dot, which could
// make a text line look like a header.
const char* const words[] = {
    "help", "topic", "see",       "the",       "viewer", "key",    "F1",
    "a",    "index", "text",      "x",         "menu",   "(more)", "50%",
    "a}b",  "end:",  "\xe9t\xe9", "tab\there", "\xff"};

// One object makes one source: the planned names and the text pile up in members that are not
// reset.
class TSourceGenerator {
 public:
  explicit TSourceGenerator(std::uint64_t seed) : rng(seed) {}

  std::string source() {
    // Style 0 ends lines with LF, 1 and 2 with CR LF, and 3 mixes other ends into CR LF.
    const unsigned style = pick(4);
    lineEnd = style == 0 ? "\n" : "\r\n";
    mixedEnds = style == 3;
    const std::size_t topics = 1 + pick(8);
    for (std::size_t i = 0; i < topics; ++i) planTopic();
    if (chance(20)) {
      line("dropped first line " + word());
      paragraphs();
    }
    for (std::size_t i = 0; i < topics; ++i) {
      current = i;
      for (std::size_t n = pick(3); n > 0; --n) emptyLine();
      header(i);
      paragraphs();
      // The compiler's paragraph reader takes a line beginning with character 26 for the end of
      // the source, so the paragraphs after it are text without a header.
      if (chance(12)) {
        line(std::string("\x1a") + (chance(50) ? "" : " junk"));
        paragraphs();
      }
    }
    for (std::size_t n = pick(3); n > 0; --n) emptyLine();
    return out;
  }

 private:
  struct TName {
    std::string name;
    std::string number;  // "=N" or empty
  };

  // Gives 0 to n - 1; n must not be 0, as it divides.
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  std::string word() { return words[pick(sizeof words / sizeof *words)]; }

  void planTopic() {
    std::vector<TName> names;
    // Usually one name, at times up to three. A name already taken uses up a round as well, but
    // the loop goes on past the count until the topic has a name.
    for (std::size_t n = 1 + (chance(30) ? pick(3) : 0); n > 0 || names.empty();
         n = n > 0 ? n - 1 : 0) {
      TName name;
      const unsigned kind = pick(20);
      if (kind == 0)
        name.name = std::string(1, "+=,.{}:"[pick(7)]);
      else if (kind == 1)
        name.name = std::to_string(100 + allNames.size());
      else
        name.name = std::string(1, static_cast<char>('A' + pick(26))) +
                    std::to_string(allNames.size());
      // Only the punctuation names can repeat. The others contain the count of names so far, which
      // grows with each name kept: after K4 comes, say, B5.
      bool taken = false;
      for (const std::string& n2 : allNames) taken |= n2 == name.name;
      if (taken) continue;
      if (chance(25) || afterLargest)
        name.number = "=" + std::to_string(pick(40));
      // Drawn anew only after the test above has used the value left by the previous name, which
      // may belong to the previous topic. So the name after a 65529 gets a number of its own.
      afterLargest = chance(2);
      if (afterLargest) name.number = "=65529";
      allNames.push_back(name.name);
      names.push_back(name);
    }
    topicNames.push_back(names);
  }

  void header(std::size_t topic) {
    std::string text = chance(20) ? ".TOPIC " : ".topic ";
    const std::vector<TName>& names = topicNames[topic];
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) text += chance(50) ? ", " : ",";
      text += names[i].name + names[i].number;
    }
    if (chance(10)) text += " ignored words";
    line(text);
  }

  // Needs at least one planned name, or pick would divide by 0. Undefined names come from a set of
  // three, so the same one can be referenced repeatedly.
  std::string target() {
    if (chance(15)) return "Undefined" + std::to_string(pick(3));
    return allNames[pick(static_cast<unsigned>(allNames.size()))];
  }

  // A name that a reference without a colon can lead to: no ":" or "}".
  std::string plainTarget() {
    // A name with a brace or colon is drawn again; after five such draws a name that no topic has
    // must do.
    for (int tries = 0; tries < 5; ++tries) {
      std::string t = target();
      if (t.find_first_of(":}{") == std::string::npos) return t;
    }
    return "Undefined";
  }

  std::string reference() {
    // 7 and 8 both reach the default, which makes the plain reference the likeliest.
    switch (pick(9)) {
      case 0:
        return "{}";
      case 1:
        return "{:" + target() + "}";
      case 2:
        return "{" + word() + " " + word() + ":" + target() + "}";
      case 3:
        return "{{";  // a literal brace
      case 4:
        return "{{{" + plainTarget() + "}";  // the literal "{{" and text
      case 5:
        return "{{{{" + plainTarget() + "}";  // "{{" then a reference
      case 6:
        return "{" + plainTarget() + "}{" + plainTarget() + "}";
      default:
        return "{" + plainTarget() + "}";
    }
  }

  std::string textLine(bool fixed) {
    // Each line of a fixed paragraph begins with one to four spaces, a wrapped one with none.
    std::string text = fixed ? std::string(1 + pick(4), ' ') : "";
    for (std::size_t n = 1 + pick(10); n > 0; --n) {
      if (!text.empty() && text.back() != ' ') text += chance(10) ? "   " : " ";
      text += chance(20) ? reference() : word();
    }
    if (chance(3)) text += "{{";
    if (chance(5)) text += " ";
    // Long lines: 254 and 255 characters, and longer ones that the reader
    // splits (the piece after the split must not begin a header).
    if (text.size() < 250 && chance(6)) {
      const std::size_t length = 250 + pick(60);
      while (text.size() < length) text += chance(15) ? ' ' : 'w';
      text.resize(length);
      if (text.size() > 255 && text[255] == '.') text[255] = 'w';
    }
    return text;
  }

  void paragraphs() {
    // There may be no paragraph at all, which leaves the topic empty. The kind is drawn once for
    // each paragraph, so that its lines agree.
    for (std::size_t p = pick(4); p > 0; --p) {
      for (std::size_t n = pick(3); n > 0; --n) emptyLine();
      const bool fixed = chance(30);
      for (std::size_t n = 1 + pick(4); n > 0; --n) line(textLine(fixed));
    }
  }

  void emptyLine() { line({}); }

  void line(const std::string& text) {
    out += text;
    // In a mixed source about 15 lines in 100 end in LF, 15 in CR CR LF and the other 70 in CR LF.
    if (mixedEnds && chance(30))
      out += chance(50) ? "\n" : "\r\r\n";
    else
      out += lineEnd;
  }

  std::mt19937_64 rng;
  std::string out;
  std::string lineEnd = "\n";
  bool mixedEnds = false;
  bool afterLargest = false;  // the next number must be given
  std::size_t current = 0;
  // The names of all topics in one list, for drawing targets and finding repeats.
  std::vector<std::string> allNames;
  // The same names by topic, for the headers; no topic's list is empty.
  std::vector<std::vector<TName>> topicNames;
};

}  // namespace

std::string randomHelpSource(std::uint64_t seed) {
  return TSourceGenerator(seed).source();
}

}  // namespace testkit
