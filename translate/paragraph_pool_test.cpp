#include "translate/paragraph_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A topic of `count` paragraphs of `length` bytes from the pool; the
// address of its first paragraph.
const THelpParagraph* fillTopic(TParagraphPool& pool, THelpTopic& topic,
                                int count, std::size_t length) {
  for (int i = 0; i < count; ++i)
    topic.appendParagraph(pool.make(std::string(length, 'x'), true));
  return topic.firstPara;
}

TEST(ParagraphPool, GivesTheTextAndTheWrapAsMadeAndKeptAlike) {
  TParagraphPool pool;
  for (int round = 0; round < 2; ++round) {
    THelpTopic topic;
    topic.appendParagraph(pool.make("abc ", true));
    topic.appendParagraph(pool.make("\n  x\n", false));
    ASSERT_NE(topic.firstPara, nullptr);
    EXPECT_EQ(topic.firstPara->text(), "abc ");
    EXPECT_TRUE(topic.firstPara->wordWrap);
    EXPECT_EQ(topic.firstPara->nextPara->text(), "\n  x\n");
    EXPECT_FALSE(topic.firstPara->nextPara->wordWrap);
    pool.takeBack(topic);
    EXPECT_EQ(topic.firstPara, nullptr);
  }
}

TEST(ParagraphPool, ReusesTheParagraphsOfSmallTopicsOnly) {
  TParagraphPool pool;
  THelpTopic small;
  const THelpParagraph* first = fillTopic(pool, small, 1, 100);
  pool.takeBack(small);
  // Any text of the same 16-byte step takes the kept paragraph.
  THelpTopic next;
  EXPECT_EQ(fillTopic(pool, next, 1, 97), first);

  EXPECT_EQ(pool.keptRoom(), 0U);
  pool.takeBack(next);
  EXPECT_GT(pool.keptRoom(), 0U);

  // A topic of more than half the limit is freed whole.
  TParagraphPool fresh;
  THelpTopic large;
  fillTopic(fresh, large, 20, 1000);
  fresh.takeBack(large);
  EXPECT_EQ(fresh.keptRoom(), 0U);
}

}  // namespace
