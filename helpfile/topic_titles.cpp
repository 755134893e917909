/*
 * Works out the title of a topic from its text or, failing that, from its names, its numbers or
 * its offset. The THelpTitles constructor turns the reader's index, which leads from context to
 * offset, into two parallel arrays sorted by offset, and contextsAt() searches them to go back
 * from an offset to its contexts. of() tries textTitle() first and leaves the rest to
 * withoutText(), which depends on the order of those arrays.
 */
#include "helpfile/topic_titles.h"

#include <algorithm>

#include "helpfile/help_format.h"
#include "util/utf8_sequence.h"

std::size_t utf8CharacterCount(std::string_view bytes) {
  std::size_t count = 0;
  // A length of 0 is raised to 1, so that the loop moves on and the byte counts as one character.
  for (std::size_t at = 0; at < bytes.size(); ++count)
    at += std::max<std::size_t>(utf8SequenceAt(bytes, at).length, 1);
  return count;
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == boundBlank;
}

}  // namespace

std::optional<std::string> textTitle(const THelpTopic& topic,
                                     const TCharacterCount& count) {
  const THelpParagraph* first = topic.firstPara;
  if (first == nullptr) return {};
  const std::string_view text = first->text();
  std::size_t begin = text.find_first_not_of('\n');
  // A text that is empty or holds line feeds alone ends here, so text[end - 1] below has a byte to
  // read.
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.size();
  if (text[end - 1] == ' ' || text[end - 1] == '\n') --end;
  // The text "\n " comes to this: begin is 1, and dropping the blank makes end 1 as well.
  if (end <= begin) return {};
  std::string title(text.substr(begin, end - begin));
  if (title.find('\n') != std::string::npos) return {};
  // Which bytes of the title cross references cover: their bound blanks
  // are blanks, and a title of references alone is a menu, not a title.
  std::vector<bool> covered(title.size(), false);
  const std::vector<std::int64_t> positions = linkPositions(topic);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Link positions count from 1 over the topic's text, title bytes from 0 after the dropped line
    // feeds: with begin 2, position 5 is byte 2 of the title. The result is signed because a link
    // may start before the title; the loop then begins at 0.
    const std::int64_t from =
        positions[i] - 1 - static_cast<std::int64_t>(begin);
    const std::int64_t to = from + topic.links[i].span;
    for (std::int64_t at = std::max<std::int64_t>(from, 0);
         at < to && at < static_cast<std::int64_t>(title.size()); ++at) {
      covered[static_cast<std::size_t>(at)] = true;
    }
  }
  bool outsideReferences = false;
  for (std::size_t at = 0; at < title.size(); ++at) {
    if (covered[at]) {
      if (title[at] == boundBlank) title[at] = ' ';
    } else if (!isBlank(title[at])) {
      // A bound blank outside a reference does not count as text here, yet it keeps its byte in
      // the title.
      outsideReferences = true;
    }
  }
  if (!outsideReferences) return {};
  // The count comes after the trimming, so 80 characters and a final blank still make a title.
  if (count(title) > titleCharacterLimit) return {};
  return title;
}

THelpTitles::THelpTitles(const THelpReader& reader, const TSymbolFile* symbols,
                         TCharacterCount count)
    : symbols_(symbols), count_(std::move(count)) {
  const std::span<const std::int32_t> index = reader.index();
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < index.size(); ++c) {
    if (index[c] > 0) order.push_back(c);
  }
  // The sort must be stable: contexts that share an offset keep their increasing order, and
  // withoutText() takes the first of them as the lowest.
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return index[a] < index[b]; });
  offsets_.reserve(order.size());
  contexts_.reserve(order.size());
  for (const std::size_t c : order) {
    offsets_.push_back(index[c]);
    contexts_.push_back(static_cast<int>(c));
  }
}

std::span<const int> THelpTitles::contextsAt(std::int32_t offset) const {
  // The places found in offsets_ hold for contexts_ too, as both are filled in step. An offset
  // that is not there gives an empty span, not an error.
  const auto [first, last] =
      std::equal_range(offsets_.begin(), offsets_.end(), offset);
  return std::span<const int>(contexts_).subspan(
      static_cast<std::size_t>(first - offsets_.begin()),
      static_cast<std::size_t>(last - first));
}

THelpTitle THelpTitles::of(const THelpTopic& topic, std::int32_t offset) const {
  if (std::optional<std::string> title = textTitle(topic, count_)) {
    return {std::move(*title), TTitleSource::text};
  }
  return withoutText(offset);
}

THelpTitle THelpTitles::withoutText(std::int32_t offset) const {
  const std::span<const int> contexts = contextsAt(offset);
  if (contexts.empty()) {
    return {"Topic at " + std::to_string(offset), TTitleSource::offset};
  }
  if (symbols_ != nullptr) {
    // The lowest context comes first, and one without a name is passed over for the next.
    for (const int context : contexts) {
      std::vector<std::string> names = symbols_->namesOf(context);
      if (!names.empty()) return {std::move(names.front()), TTitleSource::name};
    }
  }
  return {"Topic " + std::to_string(contexts.front()), TTitleSource::context};
}
