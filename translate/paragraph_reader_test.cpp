#include "translate/paragraph_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "helpfile/reference_rule.h"
#include "testkit/compile_stop.h"
#include "testkit/testkit.h"
#include "translate/compilation.h"
#include "translate/diagnostics.h"
#include "translate/line_reader.h"

namespace {

struct Note {
  std::string target;
  int textPos;
  int textSpan;
  bool operator==(const Note&) const = default;
};

std::vector<Note> notesOf(const TLinkList& links) {
  std::vector<Note> notes;
  for (const TLinkNote& n : links)
    notes.push_back({std::string(n.target), n.textPos, n.textSpan});
  return notes;
}

// copyExtractingLinks on the line as the line readers hand it over: its
// bytes in memory of their own with `after` bytes more that may be read
// (braces, colons and blanks, which must not count), and copied already to
// `out`, which has no more room than the function asks for. So that a
// sanitized run finds any read or write beyond them.
std::string copiedExtractingLinks(std::string_view line,
                                  std::int32_t topicOffset, TLinkList& links,
                                  std::size_t after = 0) {
  const std::size_t size = line.size();
  const auto bytes = std::make_unique<char[]>(size + after);
  std::memcpy(bytes.get(), line.data(), size);
  for (std::size_t i = 0; i < after; ++i) bytes[size + i] = "{} :"[i % 4];
  const auto out = std::make_unique<char[]>(size + 1 + matchPiece);
  std::memcpy(out.get(), line.data(), size);
  const std::size_t length = copyExtractingLinks(
      std::string_view(bytes.get(), size), bytes.get() + size + after,
      out.get(), topicOffset, links);
  return std::string(out.get(), length);
}

TEST(ExtractLinks, RemovesMarkupAndNotesReferences) {
  const TCompilation compilation;
  struct Case {
    const char* line;
    const char* text;
    std::vector<Note> notes;
  } cases[] = {
      {"abc {Foo} def", "abc Foo def", {{"Foo", 5, 3}}},
      {"see {the topic:Target} now",
       "see the\xfftopic now",
       {{"Target", 5, 9}}},
      {"x {a b c} y {d:e f}",
       "x a\xff"
       "b\xff"
       "c y d",
       {{"a b c", 3, 5}, {"e f", 11, 1}}},
      {"{a}{b}", "ab", {{"a", 1, 1}, {"b", 2, 1}}},
      {"{a} and {b}", "a and b", {{"a", 1, 1}, {"b", 7, 1}}},
      {"a {b:c} {d}", "a b d", {{"c", 3, 1}, {"d", 5, 1}}},
      // The target is taken verbatim, leading blank included.
      {"{see: Target}", "see", {{" Target", 1, 3}}},
      {"{{x}", "{x}", {}},
      {"a{}b", "ab", {{"", 2, 0}}},
      // A lone closing brace is plain text.
      {"a}b{c}", "a}bc", {{"c", 4, 1}}},
      // Only the first colon splits; a colon after the brace is text.
      {"{a:b:c}", "a", {{"b:c", 1, 1}}},
      {"{a}:b", "a:b", {{"a", 1, 1}}},
      {"{:T}", "", {{"T", 1, 0}}},
      // The character after a literal brace is passed over by the search.
      {"{{{x}", "{{x}", {}},
      {"{{", "{", {}},
      {"no links", "no links", {}},
  };
  for (const Case& c : cases) {
    char line[256];
    std::strcpy(line, c.line);
    TLinkList links;
    paraLength = 0;
    extractLinks(line, std::strlen(line), 0, links);
    EXPECT_STREQ(line, c.text) << c.line;
    EXPECT_EQ(notesOf(links), c.notes) << c.line;
    TLinkList copied;
    const std::string copy = copiedExtractingLinks(c.line, 0, copied);
    EXPECT_EQ(copy, c.text) << c.line;
    EXPECT_EQ(notesOf(copied), c.notes) << c.line;
  }
}

// The copying reader takes the lines it cannot read alone back from the
// links it noted: lines of braces, colons and blanks in every order, with
// closing braces enough at the end that no reference is unterminated, come
// out of both readers alike, with the places of their links, and as the
// rule reads them plainly (scanLine).
// Short lines thick with braces, and long ones whose stretches of text and
// reference bodies run over the sixteen bytes searched at a time.
TEST(ExtractLinks, CopyingGivesWhatExtractingInPlaceGives) {
  const TCompilation compilation;
  std::mt19937 random(12);
  const std::string alphabets[] = {"{{{}}: ab\xff", "{}:abcdefgh ijklmnop"};
  for (int round = 0; round < 20000; ++round) {
    const std::string& alphabet = alphabets[round % 2];
    std::string line;
    const int size = static_cast<int>(random() % (round % 2 == 0 ? 24 : 200));
    for (int i = 0; i < size; ++i) line += alphabet[random() % alphabet.size()];
    line.append(
        static_cast<std::size_t>(std::count(line.begin(), line.end(), '{')),
        '}');
    char inPlace[256];
    std::memcpy(inPlace, line.c_str(), line.size() + 1);
    TLinkList extracted;
    TLinkList copied;
    noteLink("before", 1, 1, copied);
    noteLink("before", 1, 1, extracted);
    paraLength = 3;
    const std::size_t length = extractLinks(inPlace, line.size(), 7, extracted);
    // Every other line with bytes after it that may be read, as in a
    // source block.
    EXPECT_EQ(copiedExtractingLinks(line, 7, copied, round % 4 < 2 ? 0 : 40),
              std::string(inPlace, length))
        << line;
    ASSERT_EQ(notesOf(copied), notesOf(extracted)) << line;
    for (std::int32_t i = 0; i < copied.count(); ++i)
      EXPECT_EQ(copied.noteAt(i)->place.column,
                extracted.noteAt(i)->place.column)
          << line;
    const TScannedLine plain = scanLine(line);
    EXPECT_EQ(plain.text, std::string(inPlace, length)) << line;
    std::vector<Note> notes{{"before", 1, 1}};
    for (const TScannedReference& r : plain.references)
      notes.push_back({r.target, 7 + 3 + static_cast<int>(r.index) + 1,
                       static_cast<int>(r.span)});
    EXPECT_EQ(notesOf(extracted), notes) << line;
  }
}

TEST(ExtractLinks, PositionsCountTheTopicAndTheParagraphSoFar) {
  const TCompilation compilation;
  char line[256] = "ab {c}";
  TLinkList links;
  paraLength = 10;
  extractLinks(line, std::strlen(line), 100, links);
  EXPECT_EQ(notesOf(links), (std::vector<Note>{{"c", 114, 1}}));
}

TEST(ExtractLinks, UnterminatedReferenceEndsTheRun) {
  // "{a{}" leaves "a{", whose brace the search meets again.
  for (const char* bad : {"open { brace", "{a", "x {{ {y", "{a{}"}) {
    const TCompilation compilation;
    char line[256];
    std::strcpy(line, bad);
    TLinkList links;
    EXPECT_TRUE(testkit::stopsWith(
        [&] { extractLinks(line, std::strlen(line), 0, links); },
        "Unterminated topic reference.", 0))
        << bad;
    EXPECT_TRUE(
        testkit::stopsWith([&] { copiedExtractingLinks(bad, 0, links); },
                           "Unterminated topic reference.", 0))
        << bad;
  }
}

TEST(LinkList, FindsNotesByIndexInAnyOrder) {
  TLinkList links;
  for (int i = 0; i < 4; ++i)
    noteLink(std::string(1, static_cast<char>('a' + i)), i, 1, links);
  EXPECT_EQ(links.count(), 4);
  EXPECT_EQ(links.noteAt(0)->target, "a");
  EXPECT_EQ(links.noteAt(2)->target, "c");
  EXPECT_EQ(links.noteAt(1)->target, "b");
  EXPECT_EQ(links.noteAt(3)->target, "d");
  EXPECT_EQ(links.noteAt(4), nullptr);
  EXPECT_EQ(links.noteAt(-1), nullptr);
  EXPECT_EQ(links.noteAt(0)->target, "a");
  links.clear();
  EXPECT_EQ(links.count(), 0);
  EXPECT_EQ(links.noteAt(0), nullptr);
}

// The targets are copied into room of the list's own, which grows: the
// notes made before still give theirs, and so do those after a truncation
// and after the list is cleared and filled again.
TEST(LinkList, KeepsEveryTargetAsTheRoomGrows) {
  TLinkList links;
  std::vector<std::string> targets;
  for (int round = 0; round < 2; ++round) {
    links.clear();
    targets.clear();
    for (int i = 0; i < 600; ++i) {
      std::string target(static_cast<std::size_t>(i % 40), 'x');
      target += std::to_string(i);
      noteLink(target, i, 1, links);
      targets.push_back(target);
      if (i == 300) {
        links.truncate(250);
        targets.resize(250);
      }
    }
    ASSERT_EQ(links.count(), static_cast<std::int32_t>(targets.size()));
    for (std::size_t i = 0; i < targets.size(); ++i)
      EXPECT_EQ(links.noteAt(static_cast<std::int32_t>(i))->target, targets[i])
          << i;
  }
}

class ParagraphTest : public ::testing::Test {
 protected:
  struct Para {
    std::string text;
    bool wrap;
    bool operator==(const Para&) const = default;
  };

  // The paragraphs of one topic's text (up to a header or the end).
  std::vector<Para> paragraphsOf(
      const std::string& source,
      TDiagnosticsForm form = TDiagnosticsForm::classic) {
    compilation.reset();
    TCompileSettings settings;
    settings.diagnosticsForm = form;
    compilation.emplace(settings);
    TSourceStream stream(source);
    std::vector<Para> paras;
    offset = 0;
    links.clear();
    char text[paraTextRoom];
    for (TParaMode mode;
         (mode = collectParagraph(stream, offset, links, text)) !=
         TParaMode::undecided;)
      paras.push_back({std::string(text, static_cast<std::size_t>(paraLength)),
                       mode == TParaMode::wrapped});
    rest = nextSourceLine(stream);
    return paras;
  }

  std::optional<TCompilation> compilation;
  std::int32_t offset = 0;
  TLinkList links;
  std::string rest;  // the line that ended the topic's text
};

TEST_F(ParagraphTest, JoinsWrappedAndFixedLines) {
  EXPECT_EQ(paragraphsOf("one\ntwo\n"),
            (std::vector<Para>{{"one two ", true}}));
  EXPECT_EQ(paragraphsOf(" a\n b\n"), (std::vector<Para>{{" a\n b\n", false}}));
  EXPECT_EQ(paragraphsOf("text\n\nmore\n"),
            (std::vector<Para>{{"text ", true}, {"\nmore ", true}}));
  EXPECT_EQ(paragraphsOf("wrapped\n indented\n"),
            (std::vector<Para>{{"wrapped ", true}, {" indented\n", false}}));
  // A line of blanks begins with a blank; a tab does not.
  EXPECT_EQ(paragraphsOf("   \n\tx\n"),
            (std::vector<Para>{{"   \n", false}, {"\tx ", true}}));
  EXPECT_EQ(offset, 7);
}

// Lines after a paragraph's first are mostly taken straight from the
// source's block; they must read as the line reader reads them.
TEST_F(ParagraphTest, FollowingLinesReadAsTheLineReaderReadsThem) {
  const std::string pieces = "x\n" + std::string(300, 'y') + "\nz\n";
  const std::string split =
      "x " + std::string(255, 'y') + " " + std::string(45, 'y') + " z ";
  const struct Case {
    std::string source;
    std::vector<Para> paras;
  } cases[] = {
      {"one\r\ntwo\r\n", {{"one two ", true}}},
      {" a\r\n b\r\n", {{" a\n b\n", false}}},
      // A carriage return without a line feed is text.
      {"a\nb\rc\n", {{"a b\rc ", true}}},
      // 254 characters and CR LF end within the line limit; 255 do not,
      // and their line end comes as an empty line.
      {"a\n" + std::string(254, 'b') + "\r\nc\n",
       {{"a " + std::string(254, 'b') + " c ", true}}},
      {"a\n" + std::string(255, 'b') + "\r\nc\n",
       {{"a " + std::string(255, 'b') + " ", true}, {"\nc ", true}}},
      {pieces, {{split, true}}},
      {"a\nb {{\n", {{"a b { ", true}}},
      // A line with a link that ends the paragraph before it is read.
      {"a\n {x}\nb\n", {{"a ", true}, {" x\n", false}, {"b ", true}}},
  };
  // Far from the end of the block, lines are taken in runs.
  const std::string after = ".topic B\n" + std::string(400, 'f') + "\n";
  for (const Case& c : cases) {
    EXPECT_EQ(paragraphsOf(c.source), c.paras) << testkit::hex(c.source);
    const std::int32_t lines = lineNumber;
    EXPECT_EQ(paragraphsOf(c.source + after), c.paras)
        << testkit::hex(c.source);
    EXPECT_EQ(rest, ".topic B");
    // Counted alike: the header too, and the last line, which the end of
    // the source gives back uncounted.
    EXPECT_EQ(lineNumber, lines + 2) << testkit::hex(c.source);
  }
  paragraphsOf("a\nsee {x:T} and {y}\nthird\n.topic B\n");
  EXPECT_EQ(notesOf(links), (std::vector<Note>{{"T", 7, 1}, {"y", 13, 1}}));
  EXPECT_EQ(rest, ".topic B");
  EXPECT_EQ(lineNumber, 4);
}

// A message about a link names its line and column whether the line was
// taken alone, near the end of the block, or in a run of lines: here on the
// third line of a paragraph, and in the rest of a line split at 255
// characters.
TEST_F(ParagraphTest, MessagesAboutLinksPlaceThemInRunsOfLines) {
  const std::string after = "\n" + std::string(400, 'f') + "\n";
  const struct Case {
    std::string source;
    TSourcePlace place;  // counter, then line and column of the gnu form
  } cases[] = {
      {"one\ntwo\nthree {x\n", {3, 3, 7}},
      // The rest of the split line is the third line the reader counts.
      {"one\n" + std::string(260, 'y') + " {x\n", {3, 2, 262}},
  };
  for (const Case& c : cases) {
    for (const std::string& source : {c.source, c.source + after}) {
      for (const auto form :
           {TDiagnosticsForm::gnu, TDiagnosticsForm::classic}) {
        try {
          paragraphsOf(source, form);
          ADD_FAILURE() << "no stop for " << testkit::hex(source);
        } catch (const TCompileStop& stop) {
          EXPECT_EQ(stop.message.text, "Unterminated topic reference.");
          EXPECT_EQ(stop.message.place, c.place) << testkit::hex(source);
        }
      }
    }
  }
}

TEST_F(ParagraphTest, EmptyLinesBeforeAHeaderLeaveNoTrace) {
  EXPECT_EQ(paragraphsOf("\n\nfirst\n\n\n.topic B\n"),
            (std::vector<Para>{{"\n\nfirst ", true}}));
  EXPECT_EQ(rest, ".topic B");
  EXPECT_EQ(paragraphsOf("\n\n"), std::vector<Para>{});
  EXPECT_EQ(rest, "\x1a");
}

TEST_F(ParagraphTest, LinkPositionsRunOverTheWholeTopic) {
  paragraphsOf("Hello {B}\n\n see {x:y}\n");
  EXPECT_EQ(notesOf(links), (std::vector<Note>{{"B", 7, 1}, {"y", 15, 1}}));
}

TEST_F(ParagraphTest, SeventeenLinesOf240FitAndEighteenDoNot) {
  std::string line(240, 'w');
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += line + "\n";
  std::vector<Para> paras = paragraphsOf(seventeen);
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_EQ(paras[0].text.size(), 4097u);
  // The line counter stands at the line that did not fit.
  EXPECT_TRUE(testkit::stopsWith([&] { paragraphsOf(seventeen + line + "\n"); },
                                 "Text too long", 18));
}

}  // namespace
