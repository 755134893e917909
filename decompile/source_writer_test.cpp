// The source writer against koru's own paragraph reader: whatever text the
// writer accepts, the reader turns its lines back into exactly that text
// and those references; what it refuses, it refuses with a reason.

#include "decompile/source_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "decompile/reference_scan.h"
#include "translate/compilation.h"
#include "translate/line_reader.h"
#include "translate/paragraph_reader.h"
#include "translate/source_stream.h"

namespace {

// Context 3 is A or B, 4 is C or byte 255 (the one name a stored blank can
// be), 7 only through D ("}" cannot follow a colon).
class TFakeNames : public TTargetNames {
 public:
  std::span<const std::string> namesOf(int context) const override {
    auto it = names.find(context);
    if (it == names.end()) return {};
    return it->second;
  }
  bool defines(std::string_view name) const override {
    for (const auto& [context, list] : names)
      for (const std::string& n : list)
        if (n == name) return true;
    return false;
  }
  int contextOf(std::string_view name) const {
    for (const auto& [context, list] : names)
      for (const std::string& n : list)
        if (n == name) return context;
    return 0xFFFF;  // a name never defined
  }

 private:
  std::map<int, std::vector<std::string>> names = {
      {3, {"A", "B"}}, {4, {"C", "\xff"}}, {7, {"D", "}"}}};
};

struct TParagraph {
  std::string text;
  bool wrapped = true;
  std::vector<TReference> references;
};

// The lines the writer gives for the paragraph, or the reason it refuses.
std::string writeParagraph(const TParagraph& p, bool& refused) {
  TFakeNames names;
  TSourceWriter writer(names);
  refused = false;
  try {
    writer.paragraph(p.text, p.wrapped, p.references, 0);
  } catch (const TInexpressible& e) {
    refused = true;
    return e.what();
  }
  writer.finish();
  return writer.text();
}

// What koru's reader makes of the lines; empty text when it finds no
// paragraph or more than one.
TParagraph readBack(const std::string& source) {
  TFakeNames names;
  TSourceStream stream(source);
  const TCompilation compilation;
  TLinkList links;
  std::int32_t offset = 0;
  TParagraph result;
  char text[paraTextRoom];
  const TParaMode mode = collectParagraph(stream, offset, links, text);
  if (mode == TParaMode::undecided) return result;
  const std::string read(text, static_cast<std::size_t>(paraLength));
  if (collectParagraph(stream, offset, links, text) != TParaMode::undecided)
    return result;
  result.text = read;
  result.wrapped = mode == TParaMode::wrapped;
  for (std::int32_t i = 0; i < links.count(); ++i) {
    const TLinkNote* note = links.noteAt(i);
    result.references.push_back(
        {note->textPos - 1, note->textSpan,
         static_cast<std::uint16_t>(names.contextOf(note->target))});
  }
  return result;
}

void expectSame(const TParagraph& p, const TParagraph& back,
                const std::string& source) {
  ASSERT_EQ(back.text, p.text) << source;
  EXPECT_EQ(back.wrapped, p.wrapped) << source;
  ASSERT_EQ(back.references.size(), p.references.size()) << source;
  for (std::size_t i = 0; i < p.references.size(); ++i) {
    EXPECT_EQ(back.references[i].offset, p.references[i].offset) << source;
    EXPECT_EQ(back.references[i].span, p.references[i].span) << source;
    EXPECT_EQ(back.references[i].target, p.references[i].target) << source;
  }
}

struct TWriteCase {
  const char* what;
  TParagraph paragraph;
  const char* expected;  // the source lines, or the reason for refusing
};

const TWriteCase writeCases[] = {
    {"a reference named by its text",
     {"see A ", true, {{4, 1, 3}}},
     "see {A}\r\n"},
    {"a reference through another name",
     {"see it ", true, {{4, 2, 3}}},
     "see {it:A}\r\n"},
    {"blanks of a reference text come back from byte 255",
     {"a\xff"
      "b ",
      true,
      {{0, 3, 4}}},
     "{a b:C}\r\n"},
    {"a placeholder whose text no topic has",
     {"Nowhere ", true, {{0, 7}}},
     "{Nowhere}\r\n"},
    {"a placeholder whose text is a topic name",
     {"A ", true, {{0, 1}}},
     "{A:}\r\n"},
    {"a name holding } is passed over for another",
     {"x ", true, {{0, 1, 7}}},
     "{x:D}\r\n"},
    {"literal braces", {"{ {{ {{{ ", true, {}}, "{{ {{{ {{{{{\r\n"},
    {"a doubled brace before a reference",
     {"{{A ", true, {{2, 1, 3}}},
     "{{{{A}\r\n"},
    {"an empty reference", {"ab ", true, {{1, 0, 4}}}, "a{:C}b\r\n"},
    {"leading empty lines, fixed lines",
     {"\n\n a\n b\n", false, {}},
     "\r\n\r\n a\r\n b\r\n"},
    {"a carriage return that ends a line",
     {"a\r b\r ", true, {}},
     "a\r b\r\r\n"},
    {"a line feed inside wrapped text",
     {"a\nb ", true, {}},
     "reason: a line feed inside wrapped text"},
    {"a break at the last blank of a run, never before a full stop",
     {std::string(70, 'a') + "   .b   c ", true, {}},
     nullptr},
    {"a line ends at the last blank within the width of its source, a "
     "reference's name counted",
     {std::string(60, 'x') + " see it " + std::string(10, 'y') + " z ",
      true,
      {{65, 2, 3}}},
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx see "
     "{it:A}\r\nyyyyyyyyyy z\r\n"},
    {"a line ends before a reference that crosses the width",
     {std::string(75, 'a') + " ABCDEFG b ", true, {{76, 7, 3}}},
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaa\r\n{ABCDEFG:A} b\r\n"},
    {"a literal brace before a reference",
     {"{A ", true, {{1, 1, 3}}},
     "reason: a literal \"{\" directly before a reference"},
    {"a reference text ending in a brace doubles it",
     {"a{ ", true, {{0, 2, 3}}},
     "{a{:A}{\r\n"},
    {"references sharing a character, as a final brace makes them",
     {"abcd ", true, {{0, 3, 3}, {2, 2, 4}}},
     "{ab{:A}cd:C}\r\n"},
    {"a reference just before an empty one, after a literal brace",
     {"{,\xff{{x ", true, {{2, 0}, {1, 5}}},
     "{{{{}, {{x}\r\n"},
    {"an empty reference after a passed-over brace",
     {"{{M ", true, {{2, 0}}},
     "{{{{}{M\r\n"},
    {"empty references stepping back over braces doubled ones leave",
     {"x ", true, {{0, 1, 3}, {3, 0}, {2, 0}, {1, 0}}},
     "{x:A}{{{{}}}\r\n"},
    {"steps back that end at a literal brace",
     {"{ ", true, {{2, 0}, {1, 0}}},
     "{{{{}}{\r\n"},
    {"steps back that end at a reference",
     {"x ", true, {{2, 0}, {1, 0}, {0, 1, 3}}},
     "{{{{}}x:A}\r\n"},
    {"steps back over the last braces of a reference's text",
     {"a ", true, {{0, 3, 3}, {2, 0}, {1, 0}}},
     "{a{{:A}}}\r\n"},
    {"steps back into a reference's text that end at a literal brace",
     {"a{ ", true, {{0, 3, 3}, {2, 0}}},
     "{a{{:A}}{\r\n"},
    // After a reference whose blanks could each be byte 255 too, which the
    // search for a source would try in vain.
    {"steps back from past a reference's text that end at its final brace",
     {std::string(15, '\xff') + "aa{aa ",
      true,
      {{0, 16, 4}, {16, 2, 3}, {21, 0}, {20, 0}, {19, 0}, {18, 0}}},
     "{               a:C}{a{:A}{{{{{{}}}}{aa\r\n"},
    {"steps back from past a reference's text that take up its final brace",
     {std::string(15, '\xff') + "aaaaa ",
      true,
      {{0, 16, 4}, {16, 2, 3}, {21, 0}, {20, 0}, {19, 0}, {18, 0}, {17, 0}}},
     "{               a:C}{a{:A}{{{{{{}}}}}aaa\r\n"},
    {"steps back over braces an earlier empty reference left, found by "
     "trying bytes out",
     {"{{{{{{{{{X ",
      true,
      {{10, 0}, {13, 0}, {12, 0}, {11, 0}, {10, 0}, {9, 1}}},
     nullptr},
    {"steps back over one brace before a character",
     {"x ", true, {{2, 0}, {1, 0}}},
     "reason: an odd number of braces for the scan to step back over"},
    {"a reference just before an empty one, without the brace",
     {"a,b ", true, {{2, 0}, {1, 1}}},
     "reason: a reference just before an empty one without a literal \"{\" "
     "before it"},
    {"references sharing more than one character",
     {"abcd ", true, {{0, 3, 3}, {1, 2, 4}}},
     "reason: overlapping references"},
    {"a reference text beginning with a brace",
     {"{a ", true, {{0, 2, 3}}},
     "reason: a reference text that begins with \"{\""},
    {"a reference text holding a colon",
     {"a:b ", true, {{0, 3, 3}}},
     "reason: a reference text that holds a colon"},
    {"a reference text holding a closing brace",
     {"a}b ", true, {{0, 3, 3}}},
     "reason: a reference text that holds a \"}\""},
    {"a reference across a line end",
     {" ab\n cd\n", false, {{2, 3, 3}}},
     "reason: a reference would have to cross a line end"},
    {"a stored blank inside a reference",
     {"a b ", true, {{0, 3, 3}}},
     "reason: a blank inside a reference"},
    {"wrapped text beginning with a full stop",
     {".a ", true, {}},
     "reason: a line would have to begin with a full stop"},
    {"wrapped text beginning with byte 26",
     {"\x1a"
      "a ",
      true,
      {}},
     "reason: a line would have to begin with byte 26"},
    {"wrapped text beginning with a blank",
     {" a ", true, {}},
     "reason: a line would have to begin with a blank"},
    {"an empty reference rescues a full stop",
     {".a ", true, {{0, 0, 3}}},
     "{:A}.a\r\n"},
    {"fixed text beginning otherwise",
     {"a\n", false, {}},
     "reason: a line of fixed text that does not begin with a blank"},
    {"an empty line inside fixed text",
     {" a\n\n b\n", false, {}},
     "reason: a line of fixed text that does not begin with a blank"},
    {"a word of 256 characters",
     {std::string(256, 'w') + " ", true, {}},
     "reason: a line longer than 255 characters"},
    {"a NUL byte", {std::string("a\0b ", 4), true, {}}, "reason: a NUL byte"},
    {"a reference to a number no topic has",
     {"x ", true, {{0, 1, 9}}},
     "reason: a reference to context 9, which no topic has"},
    {"only empty lines",
     {"\n\n", true, {}},
     "reason: a paragraph of empty lines only"},
};

TEST(SourceWriter, Cases) {
  for (const TWriteCase& c : writeCases) {
    bool refused = false;
    const std::string written = writeParagraph(c.paragraph, refused);
    if (c.expected != nullptr) {
      EXPECT_EQ((refused ? "reason: " : "") + written, c.expected) << c.what;
    }
    if (!refused) expectSame(c.paragraph, readBack(written), written);
  }
}

// A line of exactly 255 characters is continued on the same physical line,
// or ended where an empty line follows anyway.
TEST(SourceWriter, FullLines) {
  const std::string full(255, 'x');
  TFakeNames names;
  TSourceWriter writer(names);
  writer.paragraph(full + " " + full + " ", true, {}, 0);
  writer.paragraph("\n " + std::string(254, 'y') + "\n", false, {}, 0);
  writer.finish();
  // The second full line's end reads as the empty line that begins the
  // fixed paragraph.
  EXPECT_EQ(writer.text(),
            full + full + "\r\n " + std::string(254, 'y') + "\r\n");
}

// Random text from the bytes that matter, with random references: the
// writer must never give lines that read back differently.
TEST(SourceWriter, RandomTextReadsBack) {
  std::mt19937_64 rng(12345);
  const std::string alphabet = "ab {{}:.\x1a\xff\r\n  {{";
  const std::uint16_t targets[] = {3, 4, 7, 0xFFFF};
  int written = 0;
  for (int round = 0; round < 20000; ++round) {
    TParagraph p;
    p.wrapped = rng() % 2 == 0;
    p.text.assign(rng() % 3, '\n');
    const std::size_t length = 1 + rng() % (rng() % 8 == 0 ? 600 : 40);
    // Mostly text a source could give: fixed lines begin with a blank,
    // wrapped text holds no line feed.
    const bool plausible = rng() % 4 != 0;
    if (!p.wrapped && plausible) p.text += ' ';
    while (p.text.size() < length) {
      char c = alphabet[rng() % alphabet.size()];
      if (plausible && c == '\n' && p.wrapped) c = 'a';
      p.text += c;
      if (plausible && c == '\n') p.text += ' ';
    }
    p.text += p.wrapped ? ' ' : '\n';
    std::int64_t at = 0;
    int span = 0;
    while (rng() % 3 != 0) {
      // Now and then one that shares the last character of the one before.
      if ((span >= 2 || (span == 0 && at > 0)) && rng() % 4 == 0)
        --at;
      else
        at += static_cast<std::int64_t>(rng() % 8);
      span = static_cast<int>(rng() % 4);
      if (at + span > static_cast<std::int64_t>(p.text.size())) break;
      p.references.push_back({at, span, targets[rng() % 4]});
      at += span;
    }
    bool refused = false;
    const std::string source = writeParagraph(p, refused);
    if (refused) continue;
    ++written;
    expectSame(p, readBack(source), source);
    if (testing::Test::HasFailure()) {
      for (const TReference& r : p.references)
        ADD_FAILURE() << "reference " << r.offset << " " << r.span << " "
                      << r.target;
      break;
    }
  }
  // Enough of the random texts are expressible to test something.
  EXPECT_GT(written, 1000) << "of 20000";
}

// Accepts every reference: what koru's scan would note.
class TAnyNote : public TNoteCheck {
 public:
  bool accepts(std::size_t, std::size_t, std::size_t,
               std::string_view) const override {
    return true;
  }
};

// Lines thick with braces, as koru reads them: the writer gives each back
// no longer than koru read it, so a line within the 255 characters stays
// within them, and it reads back the same.
TEST(SourceWriter, TangledLinesComeBackNoLonger) {
  std::mt19937_64 rng(2024);
  const std::string alphabet = "{{{{{{}}}a\xff x";
  int tangled = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string line = "a";
    const std::size_t length = 1 + rng() % 200;
    while (line.size() < length) line += alphabet[rng() % alphabet.size()];
    // Only lines koru takes: every reference closed on the line.
    TReferenceScan scan;
    feedScan(scan, line, 0, TAnyNote());
    if (scan.waiting != TReferenceScan::npos) continue;
    const std::string source = line + "\r\n";
    const TParagraph p = readBack(source);
    if (p.references.empty()) continue;
    bool refused = false;
    const std::string written = writeParagraph(p, refused);
    ASSERT_FALSE(refused) << written << "\n" << source;
    // A blank where the writer breaks the line is read back from its end.
    std::size_t bytes = 0;
    for (std::size_t at = 0, end; at < written.size(); at = end + 2) {
      end = written.find("\r\n", at);
      bytes += end - at + 1;
    }
    EXPECT_LE(bytes, line.size() + 1) << written << "\n" << source;
    expectSame(p, readBack(written), written);
    if (testing::Test::HasFailure()) break;
    ++tangled;
  }
  EXPECT_GT(tangled, 1000);
}

}  // namespace
