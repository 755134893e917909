#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_format.h"
#include "helpfile/help_topic.h"
#include "translate/diagnostics.h"
#include "translate/source_stream.h"

struct TNameEntry;

// One cross reference found in a topic's text.
struct TLinkNote {
  // May contain blanks, may be empty; its bytes are the list's own.
  std::string_view target;
  std::int32_t textPos;   // first character of the link text, from 1
  std::uint8_t textSpan;  // number of characters of the link text
  TSourcePlace place;     // of the opening brace in the source
};

// The cross references of one topic, in the order of the text.
class TLinkList {
 public:
  // Empties the list. Its notes and the room of their targets are kept for
  // the next ones to be added, so that a run allocates only as many as its
  // largest topic needs.
  void clear();
  // Adds a note with a copy of the target after the others.
  void add(std::string_view target, std::int32_t textPos, std::uint8_t textSpan,
           const TSourcePlace& place);
  // Drops the notes from the index on.
  void truncate(std::int32_t count);
  std::int32_t count() const { return noteCount; }
  // The note with the index (0 is the first), or null.
  const TLinkNote* noteAt(std::int32_t index) const {
    return index >= 0 && index < noteCount
               ? &notes[static_cast<std::size_t>(index)]
               : nullptr;
  }
  const TLinkNote* begin() const { return notes.data(); }
  const TLinkNote* end() const { return notes.data() + noteCount; }

  // The name table's entries of the notes' targets, by index, once
  // lookUpLinkTargets has looked them up; empty before.
  std::vector<TNameEntry*> targets;

 private:
  // Copies the target to the end of targetBytes. Every link of a source
  // comes through it; the growth of the room is a call of its own, so that
  // what is left is small enough to be inlined where links are read.
  std::string_view keepTarget(std::string_view target);
  // Moves the targets to a room with `size` bytes more free, pointing the
  // notes at their new place.
  void makeTargetRoom(std::size_t size);

  // The first noteCount are the list; those after are kept for reuse.
  std::vector<TLinkNote> notes;
  std::int32_t noteCount = 0;
  // The notes' targets one after the other, in room kept from topic to
  // topic: a copy is an append, not a string of its own for each note.
  std::unique_ptr<char[]> targetBytes;
  std::size_t targetRoom = 0;
  std::size_t targetLength = 0;
};

// The cross references of the topic being compiled; noteTargetAt reads them
// while the topic is stored.
extern thread_local constinit TLinkList linkNotes;

// How the lines of a paragraph are joined.
enum class TParaMode { undecided, wrapped, fixed };

// Most bytes a paragraph may hold before its last line's separator.
inline constexpr std::int32_t paraTextLimit = 4096;

// The room a paragraph's text needs: the separator after the last line may
// take one byte beyond the limit, and a line is copied in before it is
// known to fit.
inline constexpr std::size_t paraTextRoom =
    paraTextLimit + 1 + 255 + lineFeedCopySlack;

// The text of the paragraph being read, paraLength bytes where the caller of
// collectParagraph wants it.
extern thread_local constinit char* paraText;
extern thread_local constinit std::int32_t paraLength;

// Reads the next paragraph of the topic into `text` (paraTextRoom bytes),
// noting its cross references in `links`; returns its mode, wrapped or
// fixed, and leaves its length in paraLength; undecided when the topic has
// no further paragraph. `topicOffset` is the number of text bytes of the
// topic so far, and grows by the paragraph.
TParaMode collectParagraph(TSourceStream& source, std::int32_t& topicOffset,
                           TLinkList& links, char* text);

// Whether a line that begins with `c` ('\0' for an empty line) ends a
// paragraph of the mode: an editor that follows the source's shape asks
// the same rule.
bool lineEndsParagraph(char c, TParaMode mode);

// Whether the line in lineBuffer ends a paragraph of the mode: an empty
// line, a header ("."), the end mark, or a change of indentation.
bool endsParagraph(TParaMode mode);

// Appends the line and a separator (blank when wrapped, else line feed) to
// paraText; "Text too long" when the line does not fit.
void appendLineText(std::string_view line, bool wrapped);

// Notes and removes the cross references of a zero-terminated line of
// `length` characters, in place: "{text}" and "{text:target}" leave the text
// with its blanks turned into 0xFF; "{{" leaves one "{". Examples (offsets 0):
//   "abc {Foo} def"  => "abc Foo def", ("Foo", 5, 3)
//   "a {b:c} {d}"    => "a b d", ("c", 3, 1), ("d", 5, 1)
//   "{see: Target}"  => "see", (" Target", 1, 3)
//   "{{x}"           => "{x}", nothing noted
//   "a}b{c}"         => "a}bc", ("c", 4, 1)
// Returns the length of the line that remains.
std::size_t extractLinks(char* line, std::size_t length,
                         std::int32_t topicOffset, TLinkList& links);

// Does what extractLinks does to a copy of the line, in one pass over the
// line: `out` holds that copy already (as the line readers leave it) and
// does not overlap the line, and it has room for the line, a terminator and
// matchPiece bytes more. Bytes from the line on may be read up to
// `readable`, at or after its end. Returns the length written.
std::size_t copyExtractingLinks(std::string_view line, const char* readable,
                                char* out, std::int32_t topicOffset,
                                TLinkList& links);

// Appends a note with a copy of the target; "Too many cross references" when
// the list already holds topicLinkLimit notes.
void noteLink(std::string_view target, std::int32_t position, int length,
              TLinkList& links, const TSourcePlace& place = {});

// Removes `count` characters at `index` of a zero-terminated string of
// `length` characters, which shrinks by them.
void deleteChars(char* text, std::size_t& length, int index, int count);

// Turns every blank among `count` characters from `first` into 0xFF.
void bindBlanks(char* text, int first, int count);
