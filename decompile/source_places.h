#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Where the source bytes of a paragraph's text positions are: for each
// position, where its unit begins and where its character's byte is. Most
// positions lie in runs of plain characters, each a byte on from the one
// before, so the places are kept as stretches of positions rather than a
// table the size of the text, which every paragraph would have to fill
// anew. Positions are set in increasing order; one never set has neither.
class TSourcePlaces {
 public:
  static constexpr std::uint32_t none = 0xFFFFFFFF;

  // What one of the two places of a position is, read and set like an
  // element of a table of them.
  class TColumn {
   public:
    class TPlace {
     public:
      std::uint32_t operator=(std::uint32_t at) {
        TStretch& single = column.places.single(position);
        (column.units ? single.unit : single.chr) = at;
        return at;
      }

     private:
      friend class TColumn;
      TPlace(TColumn& owner, std::size_t at) : column(owner), position(at) {}
      TColumn& column;
      std::size_t position;
    };

    TColumn(TSourcePlaces& owner, bool unitColumn)
        : places(owner), units(unitColumn) {}
    TPlace operator[](std::size_t position) { return {*this, position}; }
    std::uint32_t at(std::size_t position) const {
      const TStretch* s = places.stretchAt(position);
      if (s == nullptr) return none;
      const std::uint32_t first = units ? s->unit : s->chr;
      return first == none
                 ? none
                 : first + static_cast<std::uint32_t>(position - s->from);
    }

   private:
    TSourcePlaces& places;
    bool units;
  };

  // Where the plain characters from the position on end: up to there each
  // position's unit is its character's byte, the text's own, and the next
  // position's the byte after it. The position itself when it is no plain
  // character.
  std::size_t plainEnd(std::size_t position) const {
    const TStretch* s = stretchAt(position);
    return s != nullptr && s->unit != none && s->unit == s->chr ? s->to
                                                                : position;
  }

  void clear() { stretches.clear(); }
  // Positions from `from` up to `to` are plain characters whose source
  // bytes begin at `at`, one after the other.
  void run(std::size_t from, std::size_t to, std::uint32_t at) {
    if (from == to) return;
    if (!stretches.empty()) {
      TStretch& last = stretches.back();
      if (last.to == from && last.unit != none && last.chr == last.unit &&
          last.unit + (last.to - last.from) == at) {
        last.to = static_cast<std::uint32_t>(to);
        return;
      }
    }
    stretches.push_back({static_cast<std::uint32_t>(from),
                         static_cast<std::uint32_t>(to), at, at});
  }

 private:
  // Positions from..to-1; the places of the first, the others a byte on
  // each.
  struct TStretch {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t unit;
    std::uint32_t chr;
  };

  // The stretch of the position alone, made when the last one is not.
  TStretch& single(std::size_t position) {
    const auto at = static_cast<std::uint32_t>(position);
    if (stretches.empty() || stretches.back().from != at ||
        stretches.back().to != at + 1)
      stretches.push_back({at, at + 1, none, none});
    return stretches.back();
  }

  // Looked for from the stretch found last, since a paragraph's lines ask
  // for places near each other, mostly going on through the text.
  const TStretch* stretchAt(std::size_t position) const {
    if (hint < stretches.size() &&
        position - stretches[hint].from <
            stretches[hint].to - stretches[hint].from)
      return &stretches[hint];
    if (stretches.empty()) return nullptr;
    std::size_t n = std::min(hint, stretches.size() - 1);
    while (n > 0 && position < stretches[n].from) --n;
    while (n + 1 < stretches.size() && position >= stretches[n + 1].from) ++n;
    hint = n;
    const TStretch& s = stretches[n];
    return position >= s.from && position < s.to ? &s : nullptr;
  }

  std::vector<TStretch> stretches;  // by position
  mutable std::size_t hint = 0;     // the stretch found last
};
