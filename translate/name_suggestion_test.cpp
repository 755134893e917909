#include "translate/name_suggestion.h"

#include <gtest/gtest.h>

#include <string>

#include "translate/compile_help.h"

namespace {

TEST(NameSuggestion, ClosenessFollowsTheRules) {
  const struct {
    const char* wanted;
    const char* defined;
    int closeness;
  } cases[] = {
      {"Setings", "Settings", 1},   // a byte left out
      {"Stetings", "Settings", 1},  // two neighbours swapped count once
      {"Sxtxings", "Settings", 2},
      {"Sxtxinxs", "Settings", -1},  // three is too far for a long name
      {"Edt", "Edit", 1},
      {"Ed", "Edit", -1},  // two is too far for a name of up to 4 bytes
      {"abcd", "abdc", 1},
      {"SETTINGS", "Settings", 0},  // case, however far otherwise
      {"Key Map", "KeyMap", 0},     // blanks, however many
      {"K e y", "Key", 0},
      {"Settings", "Settings", -1},  // the name itself is no suggestion
      {"", "A", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nameCloseness(c.wanted, c.defined), c.closeness)
        << c.wanted << " / " << c.defined;
  EXPECT_EQ(nameDistance("kitten", "sitting", 10), 3u);
  EXPECT_EQ(nameDistance("kitten", "sitting", 2), 3u);  // most + 1
}

// The closest defined name wins; among as close ones the first in the
// table's order (byte order), and a name that is only referenced is none.
TEST(NameSuggestion, TheClosestDefinedNameIsSuggestedOnce) {
  TCompileRequest request;
  request.sourceName = "demo.txt";
  const std::string source =
      ".topic Setting\n{Settngs} {Settinsg} {Opne} {KEYS} {Xyz}\n"
      ".topic Settings, Open, keys, Keys\n{Qqqq}\n.topic Qqqx\n";
  request.sourceBytes = source;
  request.helpFileName = "demo.HLP";
  request.symbolFileName = "demo.H";
  request.helpFileInMemory = request.symbolFileInMemory = true;
  request.diagnosticsForm = TDiagnosticsForm::gnu;
  const TCompileResult result = compileHelp(request);
  std::string suggestions;
  for (const TDiagnostic& d : result.diagnostics)
    suggestions +=
        d.text.substr(d.text.find('"')) + " -> " + d.suggestion + "\n";
  EXPECT_EQ(suggestions,
            "\"KEYS\" -> Keys\n"
            "\"Opne\" -> Open\n"
            "\"Qqqq\" -> Qqqx\n"
            "\"Settinsg\" -> Setting\n"  // as close as Settings, and first
            "\"Settngs\" -> Settings\n"
            "\"Xyz\" -> \n");
}

}  // namespace
