#include "decompile/escape_search.h"

#include <algorithm>
#include <bitset>
#include <functional>

#include "decompile/reference_scan.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Tries taken for one piece of text before it is given up on, so that text
// no source gives costs a bounded time and memory.
constexpr std::size_t tryBudget = 100000;

// A try: a source, kept as the move that extends the try before it, and
// the scan of it. Its line is the text up to `settled`, where it may
// still change, and from there its tail, kept with those of all tries.
struct TTry {
  std::size_t tailAt = 0;
  std::size_t tailSize = 0;
  std::size_t settled = 0;
  std::size_t search = 0;
  std::size_t waiting = npos;
  std::size_t noted = 0;
  std::size_t fed = 0;  // source bytes
  // The line's last byte is the source's last one: the source can end here.
  bool ends = false;
  std::size_t before = npos;
  std::string_view move;
};

struct TQueued {
  std::size_t rank;
  std::size_t fed;
  std::size_t index;
};

class TSearch : public TNoteCheck {
 public:
  TSearch(std::string_view paragraph, std::span<const TReference> references,
          const TTargetNames& targets)
      : text(paragraph),
        wanted(references),
        names(targets),
        bracesAfter(paragraph.size() + 1, 0),
        runAt(paragraph.size() + 1, 0),
        emptyAfter(references.size(), 0),
        longest(3 * paragraph.size() + 16 * references.size() + 16) {
    for (std::size_t i = text.size(); i-- > 0;) {
      bracesAfter[i] = bracesAfter[i + 1] + (text[i] == '{' ? 1 : 0);
      runAt[i] = text[i] == '{' ? runAt[i + 1] + 1 : 0;
    }
    for (std::size_t n = wanted.size(); n-- > 1;)
      emptyAfter[n - 1] = wanted[n].span == 0 ? emptyAfter[n] + 1 : 0;
    for (const TReference& r : wanted) {
      closings.push_back(closing(r));
      rawBlankNamed.push_back(r.target != unresolvedTarget &&
                              targetFits(r, std::string_view(&boundBlank, 1)));
    }
  }

  // Shortest first: the tries wait by their length plus the least that a
  // whole source from them still needs, which never overstates it, so the
  // first whole one taken is as short as any the moves reach, and a line
  // koru read within its 255 characters comes back within them. Of tries
  // with the same scan only the shortest goes on. False after `budget`
  // tries taken, or when none is left.
  bool shortest(TFoundSource& found, std::size_t budget) {
    tries.assign(1, TTry{});
    tails.clear();
    slots.assign(64, npos);
    used = 0;
    slotOf(tries[0]) = 0;
    std::vector<TQueued> queue{{rank(tries[0]), 0, 0}};
    const auto later = [](const TQueued& a, const TQueued& b) {
      if (a.rank != b.rank) return a.rank > b.rank;
      if (a.fed != b.fed) return a.fed < b.fed;
      return a.index < b.index;
    };
    TReferenceScan scan;
    std::string line;
    std::vector<std::string_view> moves;
    for (std::size_t taken = 0; !queue.empty();) {
      std::pop_heap(queue.begin(), queue.end(), later);
      const std::size_t index = queue.back().index;
      queue.pop_back();
      const TTry current = tries[index];
      if (slotOf(current) != index) continue;  // a shorter one has its scan
      if (current.ends && whole(current)) {
        take(index, found);
        return true;
      }
      if (++taken > budget) return false;
      line.assign(text.substr(0, current.settled));
      line += tailOf(current);
      movesFrom(current, moves);
      for (const std::string_view move : moves) {
        if (current.fed + move.size() > longest) continue;
        scan.line = line;
        scan.search = current.search;
        scan.waiting = current.waiting;
        scan.noted = current.noted;
        TTry next;
        if (!feedScan(scan, move, current.fed, *this) ||
            !judge(scan, next.settled))
          continue;
        next.tailAt = tails.size();
        next.tailSize = scan.line.size() - next.settled;
        tails.append(scan.line, next.settled);
        // A scan that stopped for want of a brace finds none before the
        // end of the line, so where it searches from before that makes no
        // difference.
        next.search = scan.waiting == npos
                          ? std::max(scan.search, scan.line.size())
                          : scan.search;
        next.waiting = scan.waiting;
        next.noted = scan.noted;
        next.fed = current.fed + move.size();
        // One byte added and nothing taken out: it is the line's last.
        next.ends = move.size() == 1 && scan.line.size() == line.size() + 1;
        next.before = index;
        next.move = move;
        std::size_t& slot = slotOf(next);
        if (slot != npos && tries[slot].fed <= next.fed) {
          tails.resize(next.tailAt);
          continue;
        }
        if (slot == npos) ++used;
        slot = tries.size();
        queue.push_back({rank(next), next.fed, tries.size()});
        tries.push_back(next);
        std::push_heap(queue.begin(), queue.end(), later);
      }
    }
    return false;
  }

  bool accepts(std::size_t noted, std::size_t offset, std::size_t span,
               std::string_view target) const override {
    if (noted == wanted.size()) return false;
    const TReference& r = wanted[noted];
    return static_cast<std::int64_t>(offset) == r.offset &&
           static_cast<int>(span) == r.span && targetFits(r, target);
  }

 private:
  std::string_view tailOf(const TTry& t) const {
    return std::string_view(tails).substr(t.tailAt, t.tailSize);
  }

  // The source of the try, scanned once more for where its bytes go.
  void take(std::size_t index, TFoundSource& found) const {
    std::vector<std::string_view> moves;
    for (std::size_t at = index; tries[at].before != npos;
         at = tries[at].before)
      moves.push_back(tries[at].move);
    found.bytes.clear();
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
      found.bytes += *move;
    TReferenceScan scan;
    TScanPlaces places;
    feedScan(scan, found.bytes, 0, *this, &places);
    found.places.assign(text.size(), npos);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!places.linked[i]) found.places[i] = places.source[i];
  }

  bool whole(const TTry& t) const {
    return t.waiting == npos && t.noted == wanted.size() && !text.empty() &&
           t.settled + t.tailSize == text.size() &&
           text.substr(t.settled) == tailOf(t);
  }

  // What tells tries apart: their scans, and whether they can end.
  bool sameScan(const TTry& a, const TTry& b) const {
    return a.settled == b.settled && a.search == b.search &&
           a.waiting == b.waiting && a.noted == b.noted && a.ends == b.ends &&
           tailOf(a) == tailOf(b);
  }

  std::size_t hashOf(const TTry& t) const {
    std::size_t h = std::hash<std::string_view>{}(tailOf(t));
    for (const std::size_t n : {t.settled, t.search, t.waiting, t.noted,
                                static_cast<std::size_t>(t.ends)})
      h = (h ^ n) * 0x100000001b3;
    return h;
  }

  // The table entry for the try's scan: the shortest try with it so far,
  // or npos for none yet (open addressing, kept at most half full).
  std::size_t& slotOf(const TTry& t) {
    if (2 * (used + 1) > slots.size()) {
      std::vector<std::size_t> old(2 * slots.size(), npos);
      old.swap(slots);
      for (const std::size_t index : old)
        if (index != npos) place(tries[index]) = index;
    }
    return place(t);
  }

  std::size_t& place(const TTry& t) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hashOf(t) & mask;; at = (at + 1) & mask)
      if (slots[at] == npos || sameScan(tries[slots[at]], t)) return slots[at];
  }

  // The try's length and the least that a whole source from it still
  // needs: each source byte adds at most one byte to the line, each
  // reference the scan notes takes at least its two braces out of it, and
  // each needs a closing brace still to come.
  std::size_t rank(const TTry& t) const {
    const std::size_t shown = t.settled + t.tailSize;
    const std::size_t left = wanted.size() - t.noted;
    const std::size_t grown = text.size() + 2 * left;
    return t.fed + std::max(left, grown > shown ? grown - shown : 0);
  }

  bool targetFits(const TReference& r, std::string_view target) const {
    if (r.target == unresolvedTarget) return !names.defines(target);
    const std::span<const std::string> all = names.namesOf(r.target);
    return std::find(all.begin(), all.end(), target) != all.end();
  }

  // The closing of a wanted reference through a name of its number.
  std::string closing(const TReference& r) const {
    if (r.target == unresolvedTarget) return ":}";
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

  // False when the scan cannot become that of a whole source; otherwise
  // where the line may still change from. Braces at the end, or before a
  // reference begun, may still be taken up; what is before them stays,
  // as the scan steps back over braces only.
  bool judge(const TReferenceScan& scan, std::size_t& settled) const {
    const std::string& line = scan.line;
    settled = line.find_last_not_of('{', scan.waiting);
    settled = settled == npos ? 0 : settled + 1;
    if (settled > text.size() ||
        line.compare(0, settled, text, 0, settled) != 0)
      return false;
    // The scan notes references where it will look for braces, which is
    // not before that.
    if (scan.noted < wanted.size() &&
        wanted[scan.noted].offset < static_cast<std::int64_t>(settled))
      return false;
    if (scan.waiting != npos && scan.waiting + 1 < line.size()) {
      // A reference begun: it must be the next one wanted, where wanted,
      // with its text so far, save for the braces at its end, which steps
      // back may take up again. Its colon and target come in one move.
      if (scan.noted == wanted.size()) return false;
      const TReference& r = wanted[scan.noted];
      const std::string_view body =
          std::string_view(line).substr(scan.waiting + 1);
      if (static_cast<std::int64_t>(scan.waiting) != r.offset ||
          body.size() > static_cast<std::size_t>(r.span))
        return false;
      const std::size_t kept = body.find_last_not_of('{');
      for (std::size_t k = 0; k < body.size(); ++k) {
        const std::size_t at = scan.waiting + k;
        const char shown = at < text.size() ? text[at] : '\0';
        if (body[k] == '{' && (kept == npos || k > kept)) continue;
        if (body[k] == '{' && shown == '{') continue;
        // A reference's blanks are stored as byte 255; a stored blank
        // comes from no reference.
        const bool fits = shown == boundBlank
                              ? body[k] == ' ' || body[k] == boundBlank
                              : body[k] == shown && shown != ' ';
        // A line feed ends a line, which a reference never crosses.
        if (!fits || body[k] == ':' || body[k] == '\n') return false;
      }
      // The braces at its end stay in its text, when the text has them
      // there, or are taken up once it is closed: the last of its text by
      // empty references one after the other, and one more by a reference
      // after them. Those left stay, where the text has braces.
      const std::size_t trailing = body.size() - (kept == npos ? 0 : kept + 1);
      const std::size_t from = scan.waiting + body.size() - trailing;
      const std::size_t run = from < text.size() ? runAt[from] : 0;
      const std::size_t takers = emptyAfter[scan.noted] + 1;
      if (trailing > run &&
          trailing + static_cast<std::size_t>(r.span) - body.size() >
              run + takers)
        return false;
    }
    // Braces that wait to be taken up or to stay: no more than the text
    // has left and the references left can take.
    const auto braces = static_cast<std::size_t>(std::count(
        line.begin() + static_cast<std::ptrdiff_t>(settled), line.end(), '{'));
    return braces <= bracesAfter[settled] + wanted.size() - scan.noted + 1;
  }

  // The bytes worth adding to the try: a character of the text that the
  // byte can become, at the end of the line or where it is once steps back
  // have taken up braces before it (and the brace of a reference begun),
  // or a brace, or the closing of the next reference wanted.
  void movesFrom(const TTry& t, std::vector<std::string_view>& moves) const {
    moves.clear();
    const std::size_t shown = t.settled + t.tailSize;
    const std::size_t braces =
        t.tailSize - std::min(t.tailSize, tailOf(t).find_last_not_of('{') + 1);
    // A stored blank comes from a blank inside a reference, or from byte
    // 255 anywhere; the scan tells them apart only in a reference's target,
    // so one of them is tried, the blank in a reference begun, and byte 255
    // too where it can be the name the reference leads to.
    const std::string_view bound(&boundBlank, 1);
    const bool inReference = t.waiting != npos;
    const std::string_view blank = inReference ? " " : bound;
    const bool bothBlanks =
        inReference && t.noted < wanted.size() && rawBlankNamed[t.noted];
    std::bitset<256> added;
    added.set(static_cast<unsigned char>('{'));
    for (std::size_t j = shown - std::min(shown, braces + 1);
         j < text.size() && j <= shown; ++j) {
      const auto byte = static_cast<unsigned char>(text[j]);
      if (added.test(byte)) continue;
      added.set(byte);
      moves.push_back(text[j] == boundBlank ? blank : text.substr(j, 1));
      if (text[j] == boundBlank && bothBlanks) moves.push_back(bound);
    }
    moves.push_back("{");
    if (t.noted < wanted.size() && !closings[t.noted].empty())
      moves.push_back(closings[t.noted]);
    if (!added.test(static_cast<unsigned char>('}'))) moves.push_back("}");
  }

  std::string_view text;
  std::span<const TReference> wanted;
  const TTargetNames& names;
  std::vector<std::size_t> bracesAfter;  // braces of the text from each on
  std::vector<std::size_t> runAt;        // braces of the text in a row there
  // Empty references in a row after each one.
  std::vector<std::size_t> emptyAfter;
  std::size_t longest;                // of any source tried
  std::vector<std::string> closings;  // of each wanted reference
  // Each wanted reference may lead through the name that is byte 255.
  std::vector<bool> rawBlankNamed;
  std::vector<TTry> tries;
  std::string tails;
  std::vector<std::size_t> slots;  // tries by their scans
  std::size_t used = 0;            // slots taken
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

// The text is tried out a piece at a time, each up to a character after
// which the scan goes on as on a line of its own: a blank or a line feed,
// where a line may end, or a character other than "{" that no reference's
// text holds. The scan reaches no further back than such a character, and
// is not in a reference when it comes, so what it does after it does not
// depend on what came before it. A piece ends there only once it holds a
// brace or a reference, so that plain text costs no search of its own.
bool searchSource(std::string_view text, std::span<const TReference> references,
                  const TTargetNames& names, TFoundSource& found) {
  found.bytes.clear();
  found.places.assign(text.size(), npos);
  // Where the texts of the references lie: steps back can take braces from
  // their ends, never their starts, so a text lies within this.
  std::vector<bool> linked(text.size(), false);
  for (const TReference& r : references) {
    const auto from =
        static_cast<std::size_t>(std::max<std::int64_t>(r.offset, 0));
    const auto to =
        std::min(from + static_cast<std::size_t>(r.span), text.size());
    for (std::size_t k = from; k < to; ++k) linked[k] = true;
  }
  std::size_t next = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    for (bool tangled = false; end < text.size();) {
      const char c = text[end];
      tangled = tangled || c == '{' ||
                (next < references.size() &&
                 references[next].offset <= static_cast<std::int64_t>(end));
      ++end;
      if (c == ' ' || c == '\n' || (tangled && c != '{' && !linked[end - 1]))
        break;
    }
    std::vector<TReference> piece;
    for (std::size_t last =
             lastBefore(references, next, static_cast<std::int64_t>(end));
         next < last; ++next) {
      TReference r = references[next];
      r.offset -= static_cast<std::int64_t>(start);
      if (r.offset < 0) return false;
      piece.push_back(r);
    }
    TSearch search(text.substr(start, end - start), piece, names);
    TFoundSource part;
    if (!search.shortest(part, tryBudget)) return false;
    for (std::size_t i = 0; i < part.places.size(); ++i)
      if (part.places[i] != npos)
        found.places[start + i] = found.bytes.size() + part.places[i];
    found.bytes += part.bytes;
    start = end;
  }
  return next == references.size();
}
