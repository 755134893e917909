/*
 * Checks how withExtension derives names. A table pairs short names with their exact results, and
 * two further tests work at the length where a part no longer fits its buffer: below it the name
 * must come through whole, above it the call must stop with an error. The tests share no state.
 */
#include "frontend/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/compile_stop.h"

namespace {

struct Case {
  const char* name;
  const char* extension;
  bool replace;
  const char* expected;
};

const Case cases[] = {
    {"demo", ".TXT", false, "demo.TXT"},
    {"demo.src", ".TXT", false, "demo.src"},  // an extension is kept
    {"demo.", ".TXT", false, "demo."},        // so is a lone dot
    {"demo.", ".HLP", true, "demo.HLP"},
    {"demo.TXT", ".HLP", true, "demo.HLP"},
    {"out.bin", ".HLP", false, "out.bin"},
    {"out.bin", ".H", true, "out.H"},
    {"a.b.c", ".H", true, "a.b.H"},       // only the last extension goes
    {".hlp", ".TXT", false, ".hlp.TXT"},  // a leading dot is a name
    {"dir.x\\demo", ".TXT", false, "dir.x\\demo.TXT"},
    {"dir.x/demo", ".HLP", true, "dir.x/demo.HLP"},
    {"C:\\help\\demo", ".TXT", false, "C:\\help\\demo.TXT"},
    {"C:\\help\\demo.TXT", ".HLP", true, "C:\\help\\demo.HLP"},
    {"C:demo", ".TXT", false, "C:demo.TXT"},
    {"", ".TXT", false, ".TXT"},
};

TEST(WithExtension, Table) {
  for (const Case& c : cases)
    EXPECT_EQ(withExtension(c.name, c.extension, c.replace), c.expected)
        << c.name << " " << c.extension << " " << c.replace;
}

TEST(WithExtension, KeepsLongNamesWhole) {
  const std::string directory = std::string(250, 'd') + "/";
  const std::string base(255, 'n');
  // The directory part has 251 characters and the base name 255; both fit, so the full 506
  // characters come back with the extension added.
  EXPECT_EQ(withExtension(directory + base, ".HLP", false),
            directory + base + ".HLP");
  // A name that needs no extension is not split into buffers at all.
  const std::string deep = std::string(300, 'd') + "/demo.txt";
  // The extension .txt is found, so the name is returned before the lengths are compared.
  EXPECT_EQ(withExtension(deep, ".TXT", false), deep);
}

TEST(WithExtension, RefusesToDeriveFromACutPart) {
  const std::string deepDirectory = std::string(300, 'd') + "/demo";
  const struct {
    std::string name;
    const char* extension;
    bool replace;
  } cutParts[] = {
      {deepDirectory, ".TXT", keepExtension},
      {deepDirectory + ".txt", ".HLP", replaceExtension},
      {std::string(256, 'n'), ".TXT", keepExtension},
  };
  // With 256 characters the last name is just one longer than the base name accepted above.
  for (const auto& c : cutParts) {
    EXPECT_TRUE(testkit::stopsWith(
        [&] { withExtension(c.name, c.extension, c.replace); },
        "File name too long: " + c.name, 0));
  }
}

}  // namespace
