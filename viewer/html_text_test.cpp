#include "viewer/html_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string escaped(std::string_view utf8) {
  std::string out;
  appendEscaped(out, utf8);
  return out;
}

TEST(AppendEscaped, MarkupAndControlCharacters) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"plain text", "plain text"},
      {"a<b & \"c\" 'd'>", "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
      {"tab\tand\nline", "tab\tand\nline"},
      // A carriage return would become a line end, a NUL would vanish.
      {"x\ry", "x\xEF\xBF\xBDy"},
      {std::string_view("n\0l", 3), "n\xEF\xBF\xBDl"},
      {"\x7F", "\xEF\xBF\xBD"},
      // C1 control U+0085 (a line end to some readers) and a kept U+00E9.
      {"\xC2\x85\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.in), c.out) << c.in;
}

std::string body(const std::vector<THtmlParagraph>& paragraphs,
                 const std::vector<THtmlLink>& links = {}) {
  // Latin-1, so that 0xFF outside references shows as a letter.
  const TTextDecoder latin1("iso-8859-1");
  std::string out;
  appendTopicBody(out, paragraphs, links, latin1);
  return out;
}

TEST(AppendTopicBody, WrappedAndFixedParagraphs) {
  EXPECT_EQ(body({{true, "one two "}, {false, " a\n b\n"}}),
            "<div class=\"w\">one two </div>\n<pre>\n a\n b\n</pre>\n");
  // Leading empty lines stay: the extra line feed after <pre> is the one
  // the parser drops.
  EXPECT_EQ(body({{false, "\n x\n"}, {true, "\n\ny "}}),
            "<pre>\n\n x\n</pre>\n<div class=\"w\">\n\ny </div>\n");
  EXPECT_EQ(body({{true, ""}}), "<div class=\"w\"></div>\n");
}

TEST(AppendTopicBody, WordsThatBrowsersWouldBreakAreKeptWhole) {
  EXPECT_EQ(body({{true, "a-b and/or x, (y) \"z.\" e.g. "}}),
            "<div class=\"w\"><span class=\"nw\">a-b</span> "
            "<span class=\"nw\">and/or</span> x, (y) "
            "<span class=\"nw\">&quot;z.&quot;</span> "
            "<span class=\"nw\">e.g.</span> </div>\n");
  // Letters beyond ASCII (Latin-1 here) need no keeping together.
  EXPECT_EQ(body({{true, "caf\xE9 na\xEFve "}}),
            "<div class=\"w\">caf\xC3\xA9 na\xC3\xAFve </div>\n");
  // Fixed paragraphs are never broken at all.
  EXPECT_EQ(body({{false, " a-b\n"}}), "<pre>\n a-b\n</pre>\n");
}

TEST(AppendTopicBody, LinksAtTheirPlaces) {
  // "see the editor now", the reference's blank stored as 0xFF.
  const std::vector<THtmlParagraph> text = {{true,
                                             "see the\xFF"
                                             "editor now "}};
  EXPECT_EQ(body(text, {{4, 10, "Editor.html", ""}}),
            "<div class=\"w\">see <a href=\"Editor.html\">the&nbsp;editor</a> "
            "now </div>\n");
  EXPECT_EQ(body(text, {{0, 3, "", "no topic is named \"<x>\""}}),
            "<div class=\"w\"><span class=\"broken\" title=\"no topic is named "
            "&quot;&lt;x&gt;&quot;\">see</span> the\xC3\xBF"
            "editor now </div>\n");
}

TEST(AppendTopicBody, LinksInsideWordsAndAcrossParagraphs) {
  // A link inside a word that needs keeping whole stays inside the span.
  EXPECT_EQ(
      body({{true, "x/Foo-y "}}, {{2, 3, "Foo.html", ""}}),
      "<div class=\"w\"><span class=\"nw\">x/<a href=\"Foo.html\">Foo</a>-y"
      "</span> </div>\n");
  // Offsets count over the whole topic; a link running past its paragraph
  // goes on in the next, one running into the previous link starts after it.
  EXPECT_EQ(body({{false, "ab\n"}, {false, "cdef\n"}},
                 {{1, 5, "A.html", ""}, {4, 3, "B.html", ""}}),
            "<pre>\na<a href=\"A.html\">b\n</a></pre>\n"
            "<pre>\n<a href=\"A.html\">cde</a><a href=\"B.html\">f</a>\n"
            "</pre>\n");
}

}  // namespace
