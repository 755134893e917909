#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An argument a program cannot take. It carries what a message needs, so
// that each program can word it in its own voice; what() is the usual
// wording: "unknown option --x", "--print takes no value", "--context needs a
// value", "--width needs a number from 0 to 32767, not 'x'".
class TOptionError : public std::runtime_error {
 public:
  enum TKind { unknown, missingValue, unexpectedValue, badNumber };

  TOptionError(TKind what, std::string given, std::string written,
               std::string text = {}, int low = 0, int high = 0);

  TKind kind;
  std::string argument;  // the whole argument: "--width=x"
  std::string option;    // the option as written, without "=value": "--width"
  std::string value;     // badNumber: the text given
  int least;             // badNumber: the range asked for
  int most;
};

// How a program reads its command line.
struct TCommandLineRules {
  // The first name ends the options (otherwise options and names mix until
  // "--").
  bool optionsBeforeNames = false;
  // "--name value" and "-n value" as well as "--name=value".
  bool separateValues = true;
};

// The options one program understands. Each is declared in one line, with a
// short name ('\0' for none) and a long name without its dashes ("" for
// none; kept as a view, so a literal), and taken in the order given:
//   line.flag('f', "force", options.force);
//   line.value('o', "output", options.output);
//   line.number('c', "context", 0, 65535, options.context);
// An option is an argument that begins with "-" and is longer than "-"; a
// long option's value follows "=" or, where the rules allow, comes as the
// next argument, whatever it looks like. Short options stand alone ("-fq" is
// not "-f -q").
class TCommandLine {
 public:
  explicit TCommandLine(TCommandLineRules given = {}) : rules(given) {}

  void flag(char shortName, std::string_view longName,
            std::function<void()> take);
  void flag(char shortName, std::string_view longName, bool& target);
  void value(char shortName, std::string_view longName,
             std::function<void(const std::string&)> take);
  void value(char shortName, std::string_view longName, std::string& target);
  // A whole number from `least` to `most`.
  void number(char shortName, std::string_view longName, int least, int most,
              std::function<void(int)> take);
  void number(char shortName, std::string_view longName, int least, int most,
              int& target);

  // Called while an option is taken: nothing after it is read or checked.
  void stop() { stopped = true; }

  // Takes the options of `args` (without the program name) and gives back
  // the names, in order. Throws TOptionError at the first argument it cannot
  // take; what a taking function throws passes through.
  //   {"-f", "a", "--", "-b"}      => force; names a, -b
  //   {"--output=x", "-"}          => output x; names -
  //   optionsBeforeNames: {"a", "-f"} => names a, -f
  std::vector<std::string> parse(const std::vector<std::string>& args);

 private:
  enum class TTakes { nothing, text, number };
  struct TOption {
    char shortName;
    std::string_view longName;
    TTakes takes;
    int least = 0;
    int most = 0;
    std::function<void()> takeFlag;
    std::function<void(const std::string&)> takeText;
    std::function<void(int)> takeNumber;
  };

  const TOption* find(std::string_view written) const;

  TCommandLineRules rules;
  std::vector<TOption> options;
  bool stopped = false;
};
