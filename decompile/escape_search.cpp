#include "decompile/escape_search.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr char boundBlank = '\xff';

struct TNoted {
  std::size_t offset = 0;
  std::size_t span = 0;
  std::string target;
};

// koru's reference scan over one line, as far as the bytes so far decide
// it: it stops at a brace whose reference they do not close yet.
struct TScan {
  std::string line;
  std::vector<std::size_t> places;  // the source byte of each line byte
  std::vector<bool> linked;         // inside a reference's text
  std::size_t search = 0;
  std::vector<TNoted> notes;
  std::size_t waiting = npos;  // the brace it stopped at
  std::size_t fed = 0;         // source bytes so far
};

// Adds source bytes to the line and runs the scan on as far as they
// decide it: from where it stopped, which gives what a scan of the whole
// source gives, since it only ever stops for want of bytes.
void feed(TScan& scan, std::string_view bytes) {
  scan.line += bytes;
  for (std::size_t k = 0; k < bytes.size(); ++k)
    scan.places.push_back(scan.fed + k);
  scan.fed += bytes.size();
  scan.linked.resize(scan.line.size(), false);
  scan.waiting = npos;
  const auto erase = [&](std::size_t at, std::size_t count) {
    const auto from = static_cast<std::ptrdiff_t>(at);
    const auto to = static_cast<std::ptrdiff_t>(at + count);
    scan.line.erase(at, count);
    scan.places.erase(scan.places.begin() + from, scan.places.begin() + to);
    scan.linked.erase(scan.linked.begin() + from, scan.linked.begin() + to);
  };
  std::string& line = scan.line;
  for (;;) {
    const std::size_t p = line.find('{', scan.search);
    if (p == npos) break;
    if (p + 1 < line.size() && line[p + 1] == '{') {
      erase(p + 1, 1);
      scan.search = p + 2;
      continue;
    }
    const std::size_t close =
        p + 1 < line.size() ? line.find('}', p + 1) : npos;
    if (close == npos) {
      scan.waiting = p;
      break;
    }
    const std::size_t colon = line.find(':', p + 1);
    std::size_t span = close - p - 1;
    std::string target = line.substr(p + 1, span);
    if (colon != npos && colon < close) {
      span = colon - p - 1;
      target = line.substr(colon + 1, close - colon - 1);
      erase(p + 1 + span, close - (p + 1 + span));
    }
    scan.notes.push_back({p, span, std::move(target)});
    for (std::size_t k = p + 1; k < p + 1 + span; ++k) {
      if (line[k] == ' ') line[k] = boundBlank;
      scan.linked[k] = true;
    }
    erase(p + 1 + span, 1);
    erase(p, 1);
    scan.search = p + span >= 1 ? p + span - 1 : 0;
  }
}

class TSearch {
 public:
  TSearch(std::string_view paragraph, std::span<const TReference> references,
          const TTargetNames& targets)
      : text(paragraph),
        wanted(references),
        names(targets),
        bracesAfter(paragraph.size() + 1, 0) {
    for (std::size_t i = text.size(); i-- > 0;)
      bracesAfter[i] = bracesAfter[i + 1] + (text[i] == '{' ? 1 : 0);
  }

  // Short first: the tries wait in a heap by their length plus twice the
  // least that a whole source from them still needs, so the first whole
  // one is close to the shortest the moves reach, and found in far fewer
  // tries than by their length alone. A longer source than koru read
  // could pass a line's 255 characters. False after `budget` tries.
  bool shortest(TFoundSource& found, std::size_t budget) {
    seen.clear();
    const auto later = [this](const TTry& a, const TTry& b) {
      const std::size_t least = rank(a), other = rank(b);
      return least != other ? least > other : a.order < b.order;
    };
    std::vector<TTry> heap;
    heap.push_back({});
    std::size_t made = 0;
    const std::size_t longest = 3 * text.size() + 16 * wanted.size() + 16;
    for (std::size_t tried = 0; tried < budget && !heap.empty(); ++tried) {
      std::pop_heap(heap.begin(), heap.end(), later);
      TTry current = std::move(heap.back());
      heap.pop_back();
      std::vector<std::string> moves;
      if (judge(current.scan, moves)) {
        take(current.scan, std::move(current.source), found);
        return true;
      }
      for (const std::string& move : moves) {
        if (current.scan.fed + move.size() > longest) continue;
        TTry next{current.scan, current.source + move, ++made};
        feed(next.scan, move);
        heap.push_back(std::move(next));
        std::push_heap(heap.begin(), heap.end(), later);
      }
    }
    return false;
  }

  // Depth first: soon through or given up, but the source it finds may be
  // longer than needed.
  bool deep(TFoundSource& found, std::size_t budget) {
    seen.clear();
    // Depth first over the bytes to add, without recursion: each frame
    // holds the scan of the source it extends and the moves left.
    struct TFrame {
      TScan scan;
      std::vector<std::string> moves;
      std::size_t next = 0;
    };
    std::vector<TFrame> frames;
    std::string source;
    TScan scan;
    const std::size_t longest = 3 * text.size() + 16 * wanted.size() + 16;
    for (std::size_t tried = 0; tried < budget; ++tried) {
      std::vector<std::string> moves;
      if (judge(scan, moves)) {
        take(scan, std::move(source), found);
        return true;
      }
      if (!moves.empty() && scan.fed < longest)
        frames.push_back({std::move(scan), std::move(moves)});
      for (;;) {
        if (frames.empty()) return false;
        TFrame& frame = frames.back();
        if (frame.next < frame.moves.size()) {
          const std::string& move = frame.moves[frame.next++];
          source.resize(frame.scan.fed);
          source += move;
          scan = frame.scan;
          feed(scan, move);
          break;
        }
        frames.pop_back();
      }
    }
    return false;
  }

 private:
  struct TTry {
    TScan scan;
    std::string source;
    std::size_t order = 0;  // among tries of one rank, the newest first
  };

  void take(const TScan& scan, std::string source, TFoundSource& found) const {
    found.bytes = std::move(source);
    found.places.assign(text.size(), npos);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!scan.linked[i]) found.places[i] = scan.places[i];
  }

  // The try's length and twice what a whole source from it still needs at
  // least: each source byte adds at most one byte to the line, and each
  // reference the scan notes takes at least its two braces out of it.
  std::size_t rank(const TTry& t) const {
    const std::size_t shown = t.scan.line.size();
    const std::size_t needed =
        (text.size() > shown ? text.size() - shown : 0) +
        2 * (wanted.size() - std::min(wanted.size(), t.scan.notes.size()));
    return t.source.size() + 2 * needed;
  }

  bool targetFits(const TReference& r, const std::string& target) const {
    if (r.target == placeholderTarget) return !names.defines(target);
    const std::span<const std::string> all = names.namesOf(r.target);
    return std::find(all.begin(), all.end(), target) != all.end();
  }

  std::size_t bracesFrom(std::size_t at) const {
    return static_cast<std::size_t>(std::count(
        text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '{'));
  }

  // The closing of the next wanted reference through a name of its number.
  std::string closing(const TReference& r) const {
    if (r.target == placeholderTarget) return ":}";
    const std::span<const std::string> all = names.namesOf(r.target);
    std::string best;
    bool any = false;
    for (const std::string& name : all) {
      if (name.find('}') != npos) continue;
      if (!any || name.size() < best.size()) best = name;
      any = true;
    }
    return any ? ":" + best + "}" : "";
  }

  // True when the source is whole; otherwise the bytes worth adding to it,
  // none when it cannot become one.
  bool judge(const TScan& scan, std::vector<std::string>& moves) {
    if (scan.notes.size() > wanted.size()) return false;
    for (std::size_t n = 0; n < scan.notes.size(); ++n) {
      const TNoted& noted = scan.notes[n];
      const TReference& r = wanted[n];
      if (static_cast<std::int64_t>(noted.offset) != r.offset ||
          static_cast<int>(noted.span) != r.span ||
          !targetFits(r, noted.target))
        return false;
    }
    // Braces at the end, or before a reference begun, may still be taken
    // up; what is before them stays.
    std::size_t settled = scan.line.find_last_not_of(
        '{', scan.waiting == npos ? npos : scan.waiting);
    settled = settled == npos ? 0 : settled + 1;
    if (settled > text.size() ||
        scan.line.compare(0, settled, text.substr(0, settled)) != 0)
      return false;
    if (scan.waiting != npos && scan.waiting + 1 < scan.line.size()) {
      // A reference begun: it must be the next one wanted, where wanted,
      // with its text so far, save for braces that steps back may take up
      // again. Its colon and target come in one move.
      if (scan.notes.size() == wanted.size()) return false;
      const TReference& r = wanted[scan.notes.size()];
      const std::string_view body =
          std::string_view(scan.line).substr(scan.waiting + 1);
      if (static_cast<std::int64_t>(scan.waiting) != r.offset ||
          body.size() > static_cast<std::size_t>(r.span))
        return false;
      for (std::size_t k = 0; k < body.size(); ++k) {
        const std::size_t at = scan.waiting + k;
        const char shown = at < text.size() ? text[at] : '\0';
        if (body[k] == '{') continue;
        // A reference's blanks are stored as byte 255; a stored blank
        // comes from no reference.
        const bool fits = shown == boundBlank
                              ? body[k] == ' ' || body[k] == boundBlank
                              : body[k] == shown && shown != ' ';
        // A line feed ends a line, which a reference never crosses.
        if (!fits || body[k] == ':' || body[k] == '\n') return false;
      }
    }
    // Braces that wait to be taken up or to stay: no more than the text
    // has left and the references left can take.
    const auto braces = static_cast<std::size_t>(
        std::count(scan.line.begin() + static_cast<std::ptrdiff_t>(settled),
                   scan.line.end(), '{'));
    if (braces > bracesFrom(settled) + wanted.size() - scan.notes.size() + 1)
      return false;
    // Nothing may follow the text's last character, which ends its last
    // line.
    if (scan.waiting == npos && scan.notes.size() == wanted.size() &&
        scan.line == text && !text.empty() &&
        scan.places.back() + 1 == scan.fed)
      return true;
    std::string key =
        std::to_string(settled) + ":" + std::to_string(scan.notes.size()) +
        ":" + std::to_string(scan.search) + ":" + std::to_string(scan.waiting) +
        ":" + scan.line.substr(settled);
    if (!seen.insert(std::move(key)).second) return false;
    const auto add = [&](std::string move) {
      if (std::find(moves.begin(), moves.end(), move) == moves.end())
        moves.push_back(std::move(move));
    };
    const std::size_t tail = scan.line.size() - settled;
    for (std::size_t j = settled; j < text.size() && j <= settled + tail; ++j) {
      if (text[j] != '{') add(std::string(1, text[j]));
      if (text[j] == boundBlank) add(" ");
    }
    add("{");
    if (scan.notes.size() < wanted.size()) {
      std::string close = closing(wanted[scan.notes.size()]);
      if (!close.empty()) add(std::move(close));
    }
    add("}");
    return false;
  }

  std::string_view text;
  std::span<const TReference> wanted;
  const TTargetNames& names;
  std::vector<std::size_t> bracesAfter;  // braces of the text from each on
  std::unordered_set<std::string> seen;
};

}  // namespace

std::size_t lastBefore(std::span<const TReference> references, std::size_t next,
                       std::int64_t end) {
  // A run of steps back holds fewer references than a line has characters.
  constexpr std::size_t reach = 512;
  std::size_t after = next;
  for (std::size_t n = next; n < references.size() && n < after + reach; ++n)
    if (references[n].offset < end) after = n + 1;
  return after;
}

// The text is tried out a stretch at a time: up to and with each blank or
// line feed, where a line may end, since what the scan does after one does
// not depend on what came before it.
bool searchSource(std::string_view text, std::span<const TReference> references,
                  const TTargetNames& names, TFoundSource& found) {
  found.bytes.clear();
  found.places.assign(text.size(), npos);
  std::size_t next = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of(" \n", start);
    end = end == npos ? text.size() : end + 1;
    std::vector<TReference> stretch;
    for (std::size_t last =
             lastBefore(references, next, static_cast<std::int64_t>(end));
         next < last; ++next) {
      TReference r = references[next];
      r.offset -= static_cast<std::int64_t>(start);
      if (r.offset < 0) return false;
      stretch.push_back(r);
    }
    // Depth first, which gives up soonest on text no source gives; a
    // source longer than the text and its references' braces then is
    // searched again short first, so that a line koru read within its 255
    // characters comes back within them. Both give up after a number of
    // tries, so that text no source gives costs a bounded time.
    TSearch search(text.substr(start, end - start), stretch, names);
    TFoundSource piece;
    if (!search.deep(piece, 200000)) return false;
    TFoundSource shorter;
    if (piece.bytes.size() > end - start + 2 * stretch.size() &&
        search.shortest(shorter, 8000) &&
        shorter.bytes.size() < piece.bytes.size())
      piece = std::move(shorter);
    for (std::size_t i = 0; i < piece.places.size(); ++i)
      if (piece.places[i] != npos)
        found.places[start + i] = found.bytes.size() + piece.places[i];
    found.bytes += piece.bytes;
    start = end;
  }
  return next == references.size();
}
