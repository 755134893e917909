/*
 * Feeds short help sources to outlineSource and checks the topics, places and faults it finds.
 * Expected columns are byte offsets in the physical line, so changing a sample line shifts them.
 * The cases cover numbering, the places of references, going on after faults, and lines longer
 * than one piece.
 */
#include "lsp/source_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SourceOutline, TopicsNamesAndNumbersAsTheCompilerCountsThem) {
  const TSourceOutline outline = outlineSource(
      ".topic A, B=10, C\nText {B} and {see:A}.\n\n  .topic D\n.TOPIC  E\n");
  ASSERT_EQ(outline.topics.size(), 2u);
  const TOutlineTopic& first = outline.topics[0];
  ASSERT_EQ(first.names.size(), 3u);
  EXPECT_EQ(first.names[0].name, "A");
  EXPECT_EQ(first.names[0].context, 3);
  EXPECT_FALSE(first.names[0].numbered);
  // "=10" sets the counter, so C after it gets 11; the count runs on into the next topic, where E
  // gets 12.
  EXPECT_EQ(first.names[1].context, 10);
  EXPECT_TRUE(first.names[1].numbered);
  EXPECT_EQ(first.names[2].context, 11);
  // ".topic A, " takes 10 bytes.
  EXPECT_EQ(first.names[1].begin, 10);
  EXPECT_EQ(first.names[1].end, 11);
  // The indented header line is text of a fixed paragraph.
  EXPECT_EQ(first.lines.last, 3);
  ASSERT_EQ(first.fixedParagraphs.size(), 1u);
  EXPECT_EQ(first.fixedParagraphs[0].first, 3);
  ASSERT_EQ(first.references.size(), 2u);
  EXPECT_EQ(first.references[0].target, "B");
  EXPECT_EQ(first.references[0].open, 5);
  EXPECT_EQ(first.references[0].close, 8);
  EXPECT_EQ(first.references[1].target, "A");
  EXPECT_TRUE(first.references[1].named);
  // "Text {B} and {see:" is 18 bytes long.
  EXPECT_EQ(first.references[1].targetBegin, 18);
  EXPECT_EQ(first.references[1].targetEnd, 19);
  EXPECT_EQ(outline.topics[1].names[0].name, "E");
  EXPECT_EQ(outline.topics[1].names[0].context, 12);
  EXPECT_EQ(outline.definition("B"), &first.names[1]);
  EXPECT_EQ(outline.referencesTo("A").size(), 1u);
  EXPECT_EQ(outline.topicAt(2), 0);
  EXPECT_EQ(outline.topicAt(4), 1);
}

TEST(SourceOutline, ReferencesAtTheirPlacesInTheSource) {
  struct Case {
    std::string line;
    std::vector<std::string> targets;
    std::vector<int> opens;
  };
  // A doubled brace is plain text, a closing brace without an opener is passed over, and blanks
  // and empty targets are kept as written.
  const Case cases[] = {
      {"{{x} {y}", {"y"}, {5}},
      {"{a}{b}", {"a", "b"}, {0, 3}},
      {"a}b{c}", {"c"}, {3}},
      {"{see: Target}", {" Target"}, {0}},
      {"a{}b", {""}, {1}},
      {"x {a b c} y {d:e f}", {"a b c", "e f"}, {2, 12}},
  };
  for (const Case& c : cases) {
    const TSourceOutline outline = outlineSource(".topic T\n" + c.line + "\n");
    std::vector<std::string> targets;
    std::vector<int> opens;
    for (const TOutlineReference& r : outline.topics.at(0).references) {
      targets.push_back(r.target);
      opens.push_back(r.open);
    }
    EXPECT_EQ(targets, c.targets) << c.line;
    EXPECT_EQ(opens, c.opens) << c.line;
  }
}

TEST(SourceOutline, GoesOnPastWhatStopsTheCompiler) {
  const TSourceOutline outline =
      outlineSource("Before\nmore {x}\n.topicX\nopen { brace\n.topic Z\n");
  ASSERT_EQ(outline.topics.size(), 3u);
  EXPECT_EQ(outline.topics[0].fault, THeaderFault::notHeader);
  EXPECT_EQ(outline.topics[0].references.size(), 1u);
  EXPECT_EQ(outline.topics[1].fault, THeaderFault::keyword);
  ASSERT_EQ(outline.faults.size(), 2u);
  EXPECT_EQ(outline.faults[1].line, 3);
  EXPECT_EQ(outline.faults[1].column, 5);
  EXPECT_EQ(outline.topics[2].names.at(0).name, "Z");
}

TEST(SourceOutline, LongLinesAreReadInPieces) {
  // The piece after 255 bytes begins a line of its own: here a header.
  const std::string line(255, 'x');
  const TSourceOutline outline =
      outlineSource(".topic A\n" + line + ".topic B\r\nText\r\n");
  ASSERT_EQ(outline.topics.size(), 2u);
  EXPECT_EQ(outline.topics[1].names.at(0).name, "B");
  EXPECT_EQ(outline.topics[1].names.at(0).line, 1);
  // The second piece starts at column 255 and ".topic " takes 7 bytes, giving 262.
  EXPECT_EQ(outline.topics[1].names.at(0).begin, 262);
  EXPECT_EQ(outline.topics[1].lines.last, 2);
}

}  // namespace
