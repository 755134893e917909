/*
 * Checks how topic header lines are split into tokens and how the names in them are numbered. The
 * token tests call nextToken and allDigits alone; the header tests run inside the TCompilation
 * their fixture holds, because the numbering lives in contextCounter and carries on from one
 * header to the next. A table that expects fixed numbers therefore restarts the compile before
 * each row. Chains come back last name first, so expected lists run opposite to the line.
 */
#include "translate/header_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/compile_stop.h"
#include "testkit/testkit.h"
#include "translate/compilation.h"
#include "translate/diagnostics.h"

namespace {

using Names = std::vector<std::pair<std::string, int>>;

std::vector<std::string> tokensOf(std::string_view line) {
  std::vector<std::string> tokens;
  int position = 0;
  for (;;) {
    std::string_view token = nextToken(line, position);
    // Only the end of the line gives an empty token, so a line of blanks yields an empty list.
    if (token.empty()) return tokens;
    tokens.emplace_back(token);
  }
}

// The names of a header in chain order (the last of the line first).
Names namesOf(std::string_view line) {
  Names names;
  std::unique_ptr<TContextName> chain = parseHeaderLine(line);
  // The walk only borrows the records: chain owns them all until the return, and the names are
  // copied out before that.
  for (TContextName* n = chain.get(); n != nullptr; n = n->nextName.get())
    names.emplace_back(n->name, n->context);
  return names;
}

TEST(NextToken, SplitsWordsAndSingleCharacters) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {".topic Overview, Intro=100",
       {".", "topic", "Overview", ",", "Intro", "=", "100"}},
      {"  .Topic  Foo_1 , Bar", {".", "Topic", "Foo_1", ",", "Bar"}},
      // Backspace is a blank, tab is a token.
      {"a\bb\tc", {"a", "b", "\t", "c"}},
      {"x;;y+", {"x", ";", ";", "y", "+"}},
      // Bytes of 128 and above are single tokens, not word characters.
      {"ab\xe9"
       "cd",
       {"ab", "\xe9", "cd"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line;
}

TEST(NextToken, TakesLongWordsWhole) {
  std::string word(200, 'w');
  EXPECT_EQ(tokensOf(word), std::vector<std::string>{word});
}

TEST(NextToken, StopsOneBeyondTheEnd) {
  int position = 0;
  EXPECT_EQ(nextToken("ab", position), "ab");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(nextToken("ab", position), "");
  // The first read at the end moves position one past the length, from 2 to 3; later reads leave
  // it there.
  EXPECT_EQ(position, 3);
  EXPECT_EQ(nextToken("ab", position), "");
  EXPECT_EQ(position, 3);
}

TEST(AllDigits, AcceptsDigitsAndTheEmptyToken) {
  EXPECT_TRUE(allDigits("0123456789"));
  EXPECT_TRUE(allDigits(""));
  EXPECT_FALSE(allDigits("12x"));
  EXPECT_FALSE(allDigits("-1"));
}

class HeaderParserTest : public ::testing::Test {
 protected:
  // A fresh compile: the counter starts again.
  void restart() {
    compilation.reset();
    compilation.emplace();
  }

  std::optional<TCompilation> compilation{std::in_place};
};

// A given number also moves the count: in "A, B=10, C" A gets 2 + 1 = 3, B sets 10 and C gets 11.
TEST_F(HeaderParserTest, GivesNamesWithContextNumbers) {
  struct Case {
    const char* line;
    Names names;
  } cases[] = {
      {".topic A", {{"A", 3}}},
      {".TOPIC A, B=10, C", {{"C", 11}, {"B", 10}, {"A", 3}}},
      {".Topic  Foo_1 , Bar = 7 junk", {{"Bar", 7}, {"Foo_1", 3}}},
      {". topic X", {{"X", 3}}},
      {"  .tOpIc A", {{"A", 3}}},
      {".topic A B", {{"A", 3}}},
      {".topic A;B", {{"A", 3}}},
      {".topic A=", {{"A", 0}}},
      {".topic A=65536, B", {{"B", 1}, {"A", 0}}},
      {".topic A=65535", {{"A", 65535}}},
      // The counter saturates at 2147483647, whose low 16 bits are 65535.
      {".topic A=99999999999999", {{"A", 65535}}},
      // Any single token is a name.
      {".topic +", {{"+", 3}}},
      {".topic\tx", {{"\t", 3}}},
      {".topic =", {{"=", 3}}},
  };
  for (const Case& c : cases) {
    // Without this, ".topic +" would follow the saturated counter and get 0 instead of 3.
    restart();
    EXPECT_EQ(namesOf(c.line), c.names) << c.line;
  }
}

TEST_F(HeaderParserTest, LinesNotBeginningWithAPointAreNoHeaders) {
  EXPECT_EQ(parseHeaderLine("topic A"), nullptr);
  EXPECT_EQ(parseHeaderLine(""), nullptr);
  EXPECT_EQ(parseHeaderLine("x.topic A"), nullptr);
  // A line that is no header uses up no number, so the next counted name would still get 3.
  EXPECT_EQ(contextCounter, 2);
}

TEST_F(HeaderParserTest, CounterCarriesOverAndWraps) {
  namesOf(".topic A");
  EXPECT_EQ(namesOf(".topic B"), (Names{{"B", 4}}));
  namesOf(".topic C=20");
  EXPECT_EQ(namesOf(".topic D"), (Names{{"D", 21}}));
  // One more than this wraps to -2147483648, whose low 16 bits are zero, hence context 0 for E.
  contextCounter = 2147483647;
  EXPECT_EQ(namesOf(".topic E"), (Names{{"E", 0}}));
  EXPECT_EQ(contextCounter, -2147483647 - 1);
}

// "A=-1" fails because "-" is a token of its own and no digit. Rows need no restart, since no
// context number is compared.
TEST_F(HeaderParserTest, MalformedHeadersEndTheRun) {
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {".topicX", "TOPIC expected"},  // one word token, not the keyword
      {".xyz", "TOPIC expected"},
      {".", "TOPIC expected"},                     // no keyword at all
      {".topic", "Expected topic definition"},     // no name
      {".topic A,", "Expected topic definition"},  // no name after the comma
      {".topic A=x", "Expected numeric"},          // not a number
      {".topic A=12x", "Expected numeric"},
      {".topic A=-1", "Expected numeric"},
  };
  for (const auto& c : bad) {
    lineNumber = 7;
    EXPECT_TRUE(
        testkit::stopsWith([&] { parseHeaderLine(c.line); }, c.message, 7))
        << c.line;
  }
}

}  // namespace
