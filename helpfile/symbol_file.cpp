/*
 * Reads symbol file text into a list of names with their context numbers and answers look-ups by
 * name and by context. The constructors that take a file read it whole through readBounded, up to
 * a size limit, and hand the text to parse, which pulls tokens from a TSymbolScanner and fills
 * all, byName and byContext together. The first thing that does not fit the grammar ends the
 * reading with a THelpError that gives the line and what was found there.
 */
#include "helpfile/symbol_file.h"

#include "helpfile/memory_guard.h"

#include <cerrno>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/system_names.h"

namespace {

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Words that may stand before the list of names.
bool isPrologueWord(std::string_view word) {
  return word == "const" || word == "enum" || word == "typedef" ||
         word == "static";
}

// A scanner over symbol file text that skips white space, comments and
// preprocessor lines between tokens and counts lines.
class TSymbolScanner {
 public:
  // The scanner holds the path by reference and the text as a view, so both must outlive it.
  TSymbolScanner(const std::string& path, std::string_view text)
      : file(path), source(text) {}

  // Skips to the next token; false at the end of the text.
  bool more() {
    // Goes round again after each comment or directive, since more blanks, comments or directives
    // may follow it.
    for (;;) {
      while (at < source.size() && isSpace(source[at])) step();
      if (startsWith("//")) {
        while (at < source.size() && source[at] != '\n') ++at;
      } else if (startsWith("/*")) {
        const std::size_t end = source.find("*/", at + 2);
        if (end == std::string_view::npos) refuse("unterminated comment");
        while (at < end + 2) step();
      } else if (at < source.size() && source[at] == '#' && lineStart()) {
        skipDirective();
      } else {
        return at < source.size();
      }
    }
  }
  // Needs a character at the scanner's place: call it after more() has returned true.
  char peek() const { return source[at]; }
  bool startsWith(std::string_view s) const {
    return source.substr(at).starts_with(s);
  }
  std::string_view peekWord() const {
    std::size_t end = at;
    while (end < source.size() && isWordChar(source[end])) ++end;
    return source.substr(at, end - at);
  }
  std::string_view word() {
    const std::size_t start = at;
    while (at < source.size() && isWordChar(source[at])) ++at;
    return source.substr(start, at - start);
  }
  // The name right after "hc": a word, or the one character that makes a
  // name of its own (koru accepts a lone punctuation character as a name).
  std::string_view nameAfterPrefix() {
    // Steps over "hc", which the caller must have seen with startsWith. No blank is skipped here,
    // because the very next byte decides the name: in "hc= = 6" the first "=" is the name and the
    // second is the one expect takes.
    at += 2;
    if (at < source.size() && isWordChar(source[at])) return word();
    // Any other byte but a blank or a line end is a name of its own: koru
    // takes a tab or a lone carriage return as one.
    if (at >= source.size() || source[at] == ' ' || source[at] == '\n' ||
        source[at] == '\b' || source.substr(at).starts_with("\r\n")) {
      refuse("a name after hc");
    }
    return source.substr(at++, 1);
  }
  void expect(char c, const char* what) {
    if (!more() || source[at] != c) refuse(what);
    ++at;
  }
  int number() {
    if (!more() || source[at] < '0' || source[at] > '9') {
      refuse("a context number");
    }
    long value = 0;
    while (at < source.size() && source[at] >= '0' && source[at] <= '9') {
      value = value * 10 + (source[at++] - '0');
      // Checked after each digit, so value cannot pass 655359 before the refusal and a long run of
      // digits cannot overflow. For 70000 the fifth digit trips it, and the message shows what
      // comes after that digit.
      if (value > 65535) refuse("a context number up to 65535");
    }
    return static_cast<int>(value);
  }
  void skip() { ++at; }
  int line() const { return lineNumber; }

  [[noreturn]] void refuse(const std::string& expected) const {
    std::string found = "the end of the file";
    if (at < source.size()) {
      const std::size_t end = source.find_first_of("\r\n", at);
      // When no line end is left, end is npos and the difference is huge; the minimum still caps
      // the excerpt at 30 bytes, and substr stops at the end of the text.
      std::string shown(source.substr(at, std::min<std::size_t>(end - at, 30)));
      // Control bytes and bytes outside ASCII become "?", so that a binary file cannot put them
      // into the message.
      for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) c = '?';
      }
      found = "\"" + shown + "\"";
    }
    throw THelpError(file, -1,
                     "not a symbol file (line " + std::to_string(lineNumber) +
                         ": expected " + expected + ", found " + found + ")");
  }

 private:
  // Counts line feeds alone, so CR LF is one line. Code that moves at without step() must not pass
  // a line feed, or later messages and TSymbol::line would be too low.
  void step() {
    if (source[at] == '\n') ++lineNumber;
    ++at;
  }
  bool lineStart() const {
    // Looks back over blanks to the line feed before. A "#" with anything else in front of it on
    // its line does not start a directive and is left as a token.
    for (std::size_t i = at; i > 0; --i) {
      if (source[i - 1] == '\n') return true;
      if (!isSpace(source[i - 1])) return false;
    }
    return true;
  }
  // A preprocessor line, with its backslash continuations.
  void skipDirective() {
    while (at < source.size() && source[at] != '\n') {
      if (source[at] == '\\' && at + 1 < source.size() &&
          (source[at + 1] == '\n' ||
           source.substr(at + 1).starts_with("\r\n"))) {
        step();
      }
      step();
    }
  }

  const std::string& file;
  std::string_view source;
  std::size_t at = 0;
  int lineNumber = 1;
};

std::string readBounded(const std::string& path, TSymbolFileOrigin origin) {
  TFileOpenRequest request;
  request.read = true;
  // A file found beside the help file must be regular; one the user named may be a pipe or a
  // device.
  request.regularOnly = origin == TSymbolFileOrigin::beside;
  const TFileHandle handle = fileHandleOpen(path.c_str(), request);
  if (handle == invalidFileHandle) {
    // EINVAL is taken as the sign that regularOnly turned the file down. It gets the refusal type,
    // which callers can tell apart from an ordinary failure to open.
    if (errno == EINVAL)
      throw TSymbolFileRefusal(path, -1, "is not a regular file");
    throw THelpError(
        path, -1, std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  std::string text;
  const bool read = fileHandleReadUpTo(handle, symbolFileLimit, text);
  // Saved at once, because closing the handle may change errno before the message is made.
  const int readError = errno;
  fileHandleClose(handle);
  if (!read) {
    throw THelpError(
        path, -1,
        std::string("cannot be read (") + std::strerror(readError) + ")");
  }
  if (text.size() > symbolFileLimit)
    throw TSymbolFileRefusal(path, -1, "is larger than 8 MiB");
  return text;
}

}  // namespace

std::string symbolFileBeside(const std::string& helpFile) {
  std::string upper = withSystemExtension(helpFile, ".H");
  if (pathExists(upper)) return upper;
  const std::string lower = withSystemExtension(helpFile, ".h");
  return pathExists(lower) ? lower : upper;
}

TSymbolFile::TSymbolFile(const std::string& path)
    : TSymbolFile(path, TSymbolFileOrigin::named) {}

TSymbolFile::TSymbolFile(const std::string& path, TSymbolFileOrigin origin) {
  guardMemory(path, "read it", [&] {
    // Set before parse, whose scanner refers to fileName for its messages. The copy is made inside
    // the guard because it allocates too.
    fileName = path;
    // The string from readBounded lives until parse returns, long enough for the scanner's view of
    // it; the names kept are copies.
    parse(readBounded(path, origin));
  });
}

TSymbolFile::TSymbolFile(const std::string& path, std::string_view text) {
  guardMemory(path, "read it", [&] {
    fileName = path;
    parse(text);
  });
}

// symbols: {prologue word | tag} ["{"] [entry {"," entry} [","]] ["}" [tag]]
// [";"] entry:   "hc" name "=" number
void TSymbolFile::parse(std::string_view text) {
  TSymbolScanner scan(fileName, text);
  if (!scan.more()) {
    // koru's C header without names keeps its guard lines; its const form
    // is empty.
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
      symbolForm = TSymbolForm::cEnum;
    return;
  }
  bool prologue = false;
  bool braced = false;
  // The first word must be a prologue word; after it any word passes, which lets in the tag of
  // "typedef enum guide_topics {". The loop stops at "hc" or at a character that is not part of a
  // word.
  while (scan.more() && !scan.startsWith("hc") && isWordChar(scan.peek())) {
    if (!prologue && !isPrologueWord(scan.peekWord())) {
      scan.refuse("const or enum");
    }
    scan.word();
    prologue = true;
  }
  if (!prologue) scan.refuse("const or enum");
  if (scan.more() && scan.peek() == '{') {
    scan.skip();
    braced = true;
  }
  // The brace decides the form, not the word enum. A lone "const" gives constList with no names.
  symbolForm = braced ? TSymbolForm::cEnum : TSymbolForm::constList;
  while (scan.more() && scan.startsWith("hc")) {
    // Taken while the scanner stands at "hc", so it is the line of the name even when the "=" or
    // the number stands on a later one.
    const int line = scan.line();
    std::string name(scan.nameAfterPrefix());
    scan.expect('=', "\"=\"");
    const int context = scan.number();
    // Tested once the number has been read, so the message shows the text after the repeated
    // definition.
    if (byName.contains(name)) scan.refuse("a name not defined before");
    byName.emplace(name, context);
    // The index is taken before the push below, so it is the place the new symbol is about to get.
    // byName has its own copy of the name by then, which leaves the string free to be moved.
    byContext[context].push_back(all.size());
    all.push_back({std::move(name), context, line});
    // A name without a comma after it ends the list. After a comma the loop condition looks for
    // another "hc", so a trailing comma before "}" or ";" is accepted.
    if (!scan.more() || scan.peek() != ',') break;
    scan.skip();
  }
  if (braced) {
    scan.expect('}', "\"}\"");
    if (scan.more() && isWordChar(scan.peek())) scan.word();
  }
  if (scan.more() && scan.peek() == ';') scan.skip();
  // Catches names after the closing ";" as well: in "hcA = 1; hcB = 2;" the list ends at the first
  // ";" and hcB is refused here.
  if (scan.more()) scan.refuse("the end of the file");
}

int TSymbolFile::contextOf(std::string_view name) const {
  // The map's std::less<> compares a string_view with its keys directly, so no temporary string is
  // built.
  const auto found = byName.find(name);
  return found == byName.end() ? -1 : found->second;
}

std::vector<std::string> TSymbolFile::namesOf(int context) const {
  // Copying the names allocates, so the work is done in listNames under the same memory guard as
  // reading.
  return guardMemory(fileName, "list names",
                     [&] { return listNames(context); });
}

std::vector<std::string> TSymbolFile::listNames(int context) const {
  std::vector<std::string> names;
  const auto found = byContext.find(context);
  if (found == byContext.end()) return names;
  // parse added the indices as it met the names, which gives file order. A context without names
  // has returned an empty list above.
  for (const std::size_t at : found->second) names.push_back(all[at].name);
  return names;
}
