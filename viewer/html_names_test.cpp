/*
 * Checks how topic names turn into file names: safeFileStem by itself, then THtmlFileNames, whose
 * claims build on those made before.
 */
#include "viewer/html_names.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeFileStem, KeepsWordsAndEncodesEverythingElse) {
  const struct {
    std::string_view name;
    std::string_view stem;
  } cases[] = {
      {"Guide", "Guide"},      {"Foo_1", "Foo_1"},
      {"+", "_-2B"},           {"a.b", "a-2Eb"},
      {"../x", "_-2E-2E-2Fx"}, {"a b\\c:", "a-20b-5Cc-3A"},
      {"\xFF\t", "_-FF-09"},   {"", "_"},
      {"-", "_-2D"},           {"_+", "_-2B"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileStem(c.name), c.stem);
  // Each x adds one byte, so the cut falls at exactly 200; an encoded byte adds three and can end
  // slightly past it.
  EXPECT_EQ(safeFileStem(std::string(300, 'x')).size(), 200u);
}

TEST(HtmlFileNames, NamesDifferingOnlyInCaseGetFilesApart) {
  THtmlFileNames names;
  EXPECT_EQ(names.claimTopicName("Guide"), "Guide.html");
  EXPECT_EQ(names.claimTopicName("guide"), "guide~2.html");
  EXPECT_EQ(names.claimTopicName("GUIDE"), "GUIDE~3.html");
  // The "~" is itself encoded, as -7E, so a topic name cannot take the form of a collision suffix.
  EXPECT_EQ(names.claimTopicName("guide~2"), "guide-7E2.html");
  EXPECT_EQ(names.claimOrdinal(7), "topic-7.html");
  EXPECT_EQ(names.claimOrdinal(8), "topic-8.html");
}

TEST(HtmlFileNames, TheSitesOwnFilesAndDeviceNamesAreTaken) {
  THtmlFileNames names;
  EXPECT_EQ(names.claimTopicName("index"), "index~2.html");
  EXPECT_EQ(names.claimTopicName("Index"), "Index~3.html");
  EXPECT_EQ(names.claimTopicName("CON"), "CON~2.html");
  EXPECT_EQ(names.claimTopicName("lpt1"), "lpt1~2.html");
}

}  // namespace
