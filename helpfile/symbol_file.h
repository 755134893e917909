#pragma once

// Reading a symbol include file back: the topic names and their context
// numbers. Part of the reading interface (see help_reader.h): errors are
// THelpError, and reading is lenient about layout (any white space, CR LF
// or LF, comments and preprocessor lines) but refuses a file that is not a
// symbol file. Both forms koru writes are read:
//
//   const                          #ifndef GUIDE_H
//     hcGuide              = 1,    #define GUIDE_H
//     hcContents           = 2;    enum { hcGuide = 1, hcContents = 2 };
//                                  #endif
//
// An empty file (koru's symbol file when no name is defined) holds no
// names and has no form; a header of guard lines only (koru's C form when
// no name is defined) holds none either.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "helpfile/help_reader.h"

// The symbol file was not read at all: a FIFO or a device found beside the
// help file, or a file larger than symbolFileLimit. Readers that carry on
// without names when a symbol file is unreadable stop for these.
class TSymbolFileRefusal : public THelpError {
 public:
  using THelpError::THelpError;
};

// The form a symbol file is written in, as koru's --symbol-form names it.
enum class TSymbolForm {
  none,       // an empty file: the const form when no name is defined
  constList,  // "const" and the names: --symbol-form=const, the default
  cEnum,      // a header with an enum: --symbol-form=c
};

// Where the name of a symbol file came from, which decides what it may be.
enum class TSymbolFileOrigin {
  named,   // given by the user: a pipe or a device is read as well
  beside,  // found beside the help file: only a regular file is read
};

// The most bytes a symbol file is read to: koru writes at most 16,380 names
// of at most 250 bytes each.
inline constexpr std::size_t symbolFileLimit = std::size_t{8} << 20;

// The symbol file beside a help file: its name with the extension .H, or
// with .h when only that one is there, as koru names it by the symbol form
// the build asks for; the .H name when neither is there.
//   guide.HLP   => guide.H, or guide.h when only it is there
std::string symbolFileBeside(const std::string& helpFile);

struct TSymbol {
  std::string name;  // the topic name, without the "hc" prefix
  int context = 0;
  int line = 0;  // where it was defined, from 1
};

class TSymbolFile {
 public:
  // Reads the file; throws when it cannot be read or is not a symbol file.
  explicit TSymbolFile(const std::string& path);
  // The same, refusing what the origin does not allow (a FIFO or a device
  // found beside the help file) with a TSymbolFileRefusal.
  TSymbolFile(const std::string& path, TSymbolFileOrigin origin);
  // Reads symbol file text; the path is for messages.
  TSymbolFile(const std::string& path, std::string_view text);

  const std::string& path() const { return fileName; }
  // The form the file is written in.
  TSymbolForm form() const { return symbolForm; }
  // The names in file order.
  std::span<const TSymbol> symbols() const { return all; }
  // The context number of the name, or -1 when the file does not name it.
  int contextOf(std::string_view name) const;
  // The names of the context, in file order.
  std::vector<std::string> namesOf(int context) const;

 private:
  void parse(std::string_view text);
  std::vector<std::string> listNames(int context) const;

  std::string fileName;
  TSymbolForm symbolForm = TSymbolForm::none;
  std::vector<TSymbol> all;
  std::map<std::string, int, std::less<>> byName;
  // For each context, where its names stand in `all`.
  std::unordered_map<int, std::vector<std::size_t>> byContext;
};
