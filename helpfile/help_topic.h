#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/disposable.h"
#include "objstream/class_registry.h"
#include "objstream/persistent.h"

// One paragraph of a topic: a block of 8-bit text in which lines are
// separated by newlines. The topic that holds it owns it.
struct THelpParagraph {
  THelpParagraph() = default;
  // A paragraph holding a copy of the text; the text must fit in 65535 bytes.
  THelpParagraph(std::string_view text, bool wrap);

  // The text as a view of textLen bytes.
  std::string_view text() const;

  THelpParagraph* nextPara = nullptr;  // the following paragraph, or null
  bool wordWrap = false;  // reflowed to the display width, or shown unchanged
  std::uint16_t textLen = 0;
  std::unique_ptr<char[]> textBytes;  // textLen bytes, no terminator counted
};

// A cross reference inside a topic's text. Packed: its five bytes are laid
// out as they are in the help file.
struct [[gnu::packed]] THelpLink {
  std::int16_t target;    // context number of the topic linked to
  std::int16_t startPos;  // first character, counted from 1 over the topic
  std::uint8_t span;      // number of characters of the link text
};
static_assert(sizeof(THelpLink) == 5);

// Where a link begins on screen. Line 0 means the link has no place in the
// text (see THelpTopic::locateLink).
struct THelpLinkPlace {
  int column = 0;  // counted from 0
  int line = 0;    // counted from 1
  int span = 0;
  int target = -1;
};

// Writes the target of one link while a topic is being stored; it must write
// exactly one 16-bit value with put16.
using TLinkTargetWriter = void (*)(TObjWriter& writer, int target);

// The process-wide hook through which topics write their link targets; null
// (the default) makes each topic write its targets itself.
extern TLinkTargetWriter linkTargetWriter;

// The fields before a paragraph's text in a topic record: its length and its
// wrap flag, 16 bits each.
inline constexpr std::size_t paragraphFieldsSize = 4;

// Lays out the fields of a paragraph of `length` bytes at `at`.
void layParagraphFields(char* at, std::uint16_t length, bool wrap);

// The fields of a link in a topic record, as THelpLink holds them.
inline constexpr std::size_t linkFieldsSize = sizeof(THelpLink);

// Lays out the fields of the link at `at`, low bytes first.
void layLinkFields(char* at, const THelpLink& link);

// The help text for one context: a chain of paragraphs and a table of links,
// plus the state of its display layout.
class THelpTopic : public TDisposable, public TPersistent {
 public:
  // The value of cacheLine while the line cache is empty.
  static constexpr std::int32_t emptyCache = 2147483647;

  // An empty topic: no paragraphs, no links, width 0, empty line cache.
  THelpTopic();
  ~THelpTopic() override;
  THelpTopic(const THelpTopic&) = delete;
  THelpTopic& operator=(const THelpTopic&) = delete;

  // A new topic whose fields are about to be loaded, as its persistent part.
  static TPersistent* createEmpty();
  // The registration under "THelpTopic".
  static const TClassEntry classEntry;

  // Takes ownership of the paragraph and links it at the end of the chain.
  void appendParagraph(std::unique_ptr<THelpParagraph> paragraph);
  // Hands the chain of paragraphs to the caller, who owns it from then on;
  // the topic is left without paragraphs.
  THelpParagraph* takeParagraphs();
  // Sets the number of links (n limited to 0..65535), keeping the first
  // min(n, old count) entries; entries beyond those are zero until putLink
  // sets them.
  void resizeLinks(int n);
  // Stores the link at the index; an index outside the table is ignored.
  void putLink(int index, const THelpLink& link);
  // Adds the link after the last one; a table of 65535 links stays as it is.
  void appendLink(const THelpLink& link);
  int linkTotal() const { return linkCount; }

  const char* className() const override;
  void* loadFields(TObjReader& reader) override;
  void storeFields(TObjWriter& writer) override;

  // Sets the display width; a negative width wraps like width 0. The line
  // cache is kept.
  void setLineWidth(int width);
  // The display line that starts at the offset in the paragraph; advances
  // the offset past it. An offset outside the text gives an empty line and
  // stays unchanged.
  std::string nextLine(const THelpParagraph& paragraph, int& position) const;
  // The number of display lines of the whole topic.
  int lineTotal() const;
  // Display line n (from 1); empty when there is no such line. Asking for
  // lines in increasing order cuts each line only once.
  std::string lineAt(int n);
  // Where link number index begins on screen. An index outside the table
  // gives line 0, column 0, span 0 and target -1; a link whose startPos lies
  // outside the text (below 1 or past its last character) gives line 0 and
  // column 0 with the link's own span and target.
  THelpLinkPlace locateLink(int index) const;

  THelpParagraph* firstPara = nullptr;  // owned chain; null when empty
  std::uint16_t linkCount = 0;
  std::unique_ptr<THelpLink[]> links;  // linkCount entries, owned
  std::int32_t lineWidth = 0;
  std::int32_t cacheOffset = 0;  // offset in cachePara just after cacheLine
  std::int32_t cacheLine = emptyCache;  // number of the last line returned
  THelpParagraph* cachePara = nullptr;  // paragraph holding cacheLine

 private:
  void releaseParagraphs();
  void emptyCacheState();

  // A paragraph of the chain near its end (null when unknown), so that
  // appending does not walk the whole chain each time.
  THelpParagraph* lastPara = nullptr;
};
