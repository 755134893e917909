/*
 * Turns an argument list into calls of the functions a program has declared, plus a list of names.
 * The declaring methods only append to a table, and the overloads with a target wrap it in a
 * lambda. parse() walks the arguments once, looks each option up with find() and calls its
 * function at once, so options before a bad argument have already taken effect when TOptionError
 * is thrown. A function called this way can end the walk through the stopped flag.
 */
#include "util/command_line.h"

#include <charconv>
#include <optional>

namespace {

std::string wording(TOptionError::TKind kind, const std::string& option,
                    const std::string& value, int least, int most) {
  switch (kind) {
    case TOptionError::missingValue:
      return option + " needs a value";
    case TOptionError::unexpectedValue:
      return option + " takes no value";
    case TOptionError::badNumber:
      return option + " needs a number from " + std::to_string(least) + " to " +
             std::to_string(most) + ", not '" + value + "'";
    case TOptionError::unknown:
      break;
  }
  return "unknown option " + option;
}

bool isOption(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-';
}

}  // namespace

// The base class is initialized before the members, so wording() reads the strings before they are
// moved from.
TOptionError::TOptionError(TKind what, std::string given, std::string written,
                           std::string text, int low, int high)
    : std::runtime_error(wording(what, written, text, low, high)),
      kind(what),
      argument(std::move(given)),
      option(std::move(written)),
      value(std::move(text)),
      least(low),
      most(high) {}

void TCommandLine::flag(char shortName, std::string_view longName,
                        std::function<void()> take) {
  options.push_back(
      {shortName, longName, TTakes::nothing, 0, 0, std::move(take), {}, {}});
}

void TCommandLine::flag(char shortName, std::string_view longName,
                        bool& target) {
  // The target is held by reference and written during parse(), so it must outlive that call.
  flag(shortName, longName, [&target] { target = true; });
}

void TCommandLine::value(char shortName, std::string_view longName,
                         std::function<void(const std::string&)> take) {
  options.push_back(
      {shortName, longName, TTakes::text, 0, 0, {}, std::move(take), {}});
}

void TCommandLine::value(char shortName, std::string_view longName,
                         std::string& target) {
  value(shortName, longName,
        [&target](const std::string& text) { target = text; });
}

void TCommandLine::number(char shortName, std::string_view longName, int least,
                          int most, std::function<void(int)> take) {
  options.push_back({shortName,
                     longName,
                     TTakes::number,
                     least,
                     most,
                     {},
                     {},
                     std::move(take)});
}

void TCommandLine::number(char shortName, std::string_view longName, int least,
                          int most, int& target) {
  number(shortName, longName, least, most, [&target](int n) { target = n; });
}

const TCommandLine::TOption* TCommandLine::find(
    std::string_view written) const {
  for (const TOption& option : options) {
    // The test for an empty long name matters for "--=x": it arrives here as "--", whose empty
    // rest would otherwise match an option that has only a short name.
    if (written.starts_with("--")
            ? !option.longName.empty() && written.substr(2) == option.longName
            : written.size() == 2 && option.shortName != '\0' &&
                  written[1] == option.shortName)
      return &option;
  }
  return nullptr;
}

std::vector<std::string> TCommandLine::parse(
    const std::vector<std::string>& args) {
  std::vector<std::string> names;
  stopped = false;
  std::size_t i = 0;
  for (; i < args.size() && !stopped; ++i) {
    const std::string& argument = args[i];
    if (!isOption(argument)) {
      // i stays on this name, so the insertion after the loop takes it and what follows.
      if (rules.optionsBeforeNames) break;
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      ++i;
      break;
    }
    std::string written = argument;
    std::optional<std::string> value;
    // Only long options are split: "--width=5" becomes "--width" and "5", while "-c=5" stays whole
    // and matches nothing. The first "=" divides, so a value may hold more of them.
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      written.resize(equals);
      value = argument.substr(equals + 1);
    }
    const TOption* option = find(written);
    if (option == nullptr)
      throw TOptionError(TOptionError::unknown, argument, written);
    if (option->takes == TTakes::nothing) {
      if (value)
        throw TOptionError(TOptionError::unexpectedValue, argument, written);
      option->takeFlag();
      continue;
    }
    if (!value) {
      if (!rules.separateValues || i + 1 >= args.size())
        throw TOptionError(TOptionError::missingValue, argument, written);
      // Moving i here keeps the loop from reading the value again as an option or a name.
      value = args[++i];
    }
    if (option->takes == TTakes::text) {
      option->takeText(*value);
      continue;
    }
    int number = 0;
    const char* end = value->data() + value->size();
    // from_chars takes no leading space or plus sign and reports overflow in ec. A tail, as in
    // "3x", shows in ptr stopping short of end.
    const auto result = std::from_chars(value->data(), end, number);
    if (value->empty() || result.ec != std::errc() || result.ptr != end ||
        number < option->least || number > option->most)
      throw TOptionError(TOptionError::badNumber, argument, written, *value,
                         option->least, option->most);
    option->takeNumber(number);
  }
  // After stop() the names found earlier are still returned, but the remaining arguments are
  // dropped.
  if (!stopped)
    names.insert(names.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.end());
  return names;
}
