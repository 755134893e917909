#pragma once

// How readers name a topic to a person: its title. A topic's title is
//   1. the text of its first paragraph, with the line feeds that begin it
//      dropped, the one blank or line feed that ends it removed and each
//      bound blank of a cross reference shown as a blank, when that text is
//      not empty, holds no line feed, is at most 80 characters long and is
//      not made of cross references alone (blanks between them aside);
//   2. else its first name in the symbol file: of its context numbers that
//      have a name, the lowest one's first name in file order;
//   3. else "Topic N", N its lowest context number;
//   4. else, for a topic record that no index entry reaches,
//      "Topic at OFFSET", the record's offset in the file.
// For instance (the first paragraph => the title):
//   "The koru guide "        => The koru guide
//   "\n\nOpening files\n"    => Opening files
//   "{Contents}  {Index} "   => its first name, or Topic N
//   "Two\nlines"             => its first name, or Topic N
// Titles are bytes in the help file's own encoding, as its text is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"

// The most characters a title taken from the text may have.
inline constexpr std::size_t titleCharacterLimit = 80;

// How many characters the bytes show as. The default reads them as UTF-8,
// where a byte that belongs to no valid sequence is one character.
using TCharacterCount = std::function<std::size_t(std::string_view)>;
std::size_t utf8CharacterCount(std::string_view bytes);

// Which rule gave a title, so that a reader that shows names or numbers as
// well does not show the same one twice.
enum class TTitleSource { text, name, context, offset };

struct THelpTitle {
  std::string text;
  TTitleSource source = TTitleSource::text;
};

// The title the topic's own text gives (rule 1), or none.
std::optional<std::string> textTitle(
    const THelpTopic& topic, const TCharacterCount& count = utf8CharacterCount);

// Titles of the topics of one help file, with the names of one symbol file
// (none without it). The reader and the symbol file must outlive it.
class THelpTitles {
 public:
  THelpTitles(const THelpReader& reader, const TSymbolFile* symbols,
              TCharacterCount count = utf8CharacterCount);

  // The context numbers whose index entry is the record at the offset, in
  // increasing order.
  std::span<const int> contextsAt(std::int32_t offset) const;
  // The title of the topic read from the record at the offset.
  THelpTitle of(const THelpTopic& topic, std::int32_t offset) const;
  // The title that names or numbers give the record at the offset (rules 2
  // to 4), for a topic whose text has no title.
  THelpTitle withoutText(std::int32_t offset) const;

 private:
  const TSymbolFile* symbols_;
  TCharacterCount count_;
  // Every context with a topic and its record's offset, by offset and then
  // context: offsets_[i] is the record of contexts_[i].
  std::vector<std::int32_t> offsets_;
  std::vector<int> contexts_;
};
