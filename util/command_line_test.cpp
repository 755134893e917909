/*
 * Checks the command line parser against one small set of declared options. outcome() flattens
 * what a parse did into a single string, so that the order of options, the names and the wording
 * of errors can be compared in one table. The last test reads the fields of the error directly,
 * since the flattened form keeps only its message.
 */
#include "util/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a command line of a small program comes to: the options taken, in
// order, then the names; or the message of the error.
std::string outcome(const std::vector<std::string>& args,
                    TCommandLineRules rules = {}) {
  std::string taken;
  TCommandLine line(rules);
  line.flag('f', "force", [&] { taken += "force "; });
  line.flag('h', "help", [&] {
    taken += "help ";
    line.stop();
  });
  line.value('o', "output",
             [&](const std::string& v) { taken += "output=" + v + " "; });
  line.number('c', "context", 0, 65535,
              [&](int n) { taken += "context=" + std::to_string(n) + " "; });
  try {
    // Names are known only once parse() returns, so they follow the options: "-f a --force b"
    // gives "force force [a][b]".
    for (const std::string& name : line.parse(args)) taken += "[" + name + "]";
  } catch (const TOptionError& e) {
    // What was taken before the error is left out, so a failing command line yields only the
    // message.
    return e.what();
  }
  return taken;
}

TEST(CommandLine, OptionsAndNames) {
  const struct {
    std::vector<std::string> args;
    std::string outcome;
  } cases[] = {
      {{"-f", "a", "--force", "b"}, "force force [a][b]"},
      {{"--output=x", "-o", "y", "--output", "--"},
       "output=x output=y output=-- "},
      {{"--output="}, "output= "},
      {{"-c", "7", "--context=65535", "--context", "0"},
       "context=7 context=65535 context=0 "},
      {{"-", "--", "-f", "--"}, "[-][-f][--]"},  // a lone dash is a name
      {{"", "-f"}, "force []"},
      {{"-h", "--bad", "-o"}, "help "},  // nothing after is read
      {{"--bad=1", "-f"}, "unknown option --bad"},
      {{"-fh"}, "unknown option -fh"},    // no bundled short options
      {{"-c=5"}, "unknown option -c=5"},  // "=" belongs to long ones
      {{"--=x"}, "unknown option --"},
      {{"--force=yes"}, "--force takes no value"},
      {{"a", "-o"}, "-o needs a value"},
      {{"--context=-1"}, "--context needs a number from 0 to 65535, not '-1'"},
      {{"-c", "65536"}, "-c needs a number from 0 to 65535, not '65536'"},
      {{"-c", "+3"}, "-c needs a number from 0 to 65535, not '+3'"},
      {{"-c", "3x"}, "-c needs a number from 0 to 65535, not '3x'"},
      {{"--context="}, "--context needs a number from 0 to 65535, not ''"},
  };
  for (const auto& c : cases) {
    // The first argument labels a failure, so a case needs at least one.
    EXPECT_EQ(outcome(c.args), c.outcome) << c.args[0];
  }
}

TEST(CommandLine, RulesOfOptionsFirstAndAttachedValues) {
  const TCommandLineRules koruLike{.optionsBeforeNames = true,
                                   .separateValues = false};
  // The name a ends the options, so even the "--" after it comes back as a name.
  EXPECT_EQ(outcome({"-f", "a", "-f", "--"}, koruLike), "force [a][-f][--]");
  // Met before any name, "--" still ends the options and is dropped.
  EXPECT_EQ(outcome({"--output=x", "--", "-f"}, koruLike), "output=x [-f]");
  EXPECT_EQ(outcome({"--output", "x"}, koruLike), "--output needs a value");
}

TEST(CommandLine, ErrorsKeepTheArgumentAsGiven) {
  TCommandLine line;
  line.flag('f', "force", [] {});
  try {
    line.parse({"--force=1"});
    // Reached only if parse() returns, which would mean the value was accepted.
    FAIL();
  } catch (const TOptionError& e) {
    EXPECT_EQ(e.kind, TOptionError::unexpectedValue);
    EXPECT_EQ(e.argument, "--force=1");
    EXPECT_EQ(e.option, "--force");
  }
}

}  // namespace
