#include "decompile/name_search.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

// Headers weighed, and choices of names made, before the search gives up;
// the search by moves has budgets of its own.
constexpr std::size_t tryBudget = 2000000;
constexpr std::size_t stepBudget = 100000000;
constexpr std::size_t movedTryBudget = 1000000;
constexpr std::size_t movedStepBudget = 20000000;
// Choices made one within the other, each a call, before the search gives
// up: a few megabytes of stack where the sanitizers make calls large.
constexpr std::size_t depthLimit = 5000;
// Any number of names may move.
constexpr std::size_t anyMoves = static_cast<std::size_t>(-1);
// A header takes ".topic", each name and a comma between two: five more
// than its names' least room (a name and a comma each).
constexpr std::size_t keywordRoom = 5;
constexpr std::size_t roomPerTopic = headerLineLimit - keywordRoom;
// Names the search takes on: one bit each.
constexpr std::size_t nameLimit = 40;

class TPlacementSearch {
 public:
  TPlacementSearch(const std::vector<TNumberNames>& numbers, std::size_t topics)
      : ends(topics, -1), due(topics, 0), chosen(topics, 0), runEnd(topics) {
    for (const TNumberNames& number : numbers) {
      std::uint64_t all = 0;
      for (const std::string& name : number.names) {
        if (names.size() < nameLimit) all |= bit(names.size());
        names.push_back({name, number.context});
        dueTopic.push_back(number.topic);
        numberOf.push_back(numberNames.size());
      }
      due[number.topic] |= all;
      numberNames.push_back(all);
      numberTopics.push_back(number.topic);
    }
    for (std::size_t t = topics; t-- > 0;)
      runEnd[t] =
          t + 1 < topics && due[t] == 0 && due[t + 1] == 0 ? runEnd[t + 1] : t;
    for (std::size_t t = 0; t < topics; ++t)
      if (due[t] != 0) dueTopics.push_back(t);
  }

  // Topic by topic, the longest names first wherever they may stand.
  bool run() {
    return names.size() <= nameLimit && place(0, 2, all(), anyMoves);
  }

  // The same with few names moved before the topic the index gives their
  // number, and only as far as they need: no moves, then one, then two,
  // and so on, the names of the nearest topics first. A long file whose
  // names pile up near the end takes as many tries as a short one.
  bool runByMoves() {
    if (names.size() > nameLimit) return false;
    budget = movedTryBudget;
    stepLimit = movedStepBudget;
    tries = steps = 0;
    // A state that fails with some moves fails with fewer too, so each
    // round builds on what the one before found.
    for (std::size_t moves = 0; moves <= names.size(); ++moves) {
      if (place(0, 2, all(), moves)) return true;
      if (spent()) return false;
    }
    return false;
  }

  // By topic: the number its header ends on, -1 for a topic without names.
  std::vector<int> ends;

  std::vector<TNamedContext> namesOf(std::size_t topic) const {
    std::vector<TNamedContext> list;
    for (std::size_t i = 0; i < names.size(); ++i)
      if ((chosen[topic] & bit(i)) != 0) list.push_back(names[i]);
    std::sort(list.begin(), list.end(), headerOrder);
    return list;
  }

 private:
  using TState = std::tuple<std::size_t, std::int64_t, std::uint64_t, bool>;

  static std::uint64_t bit(std::size_t i) { return std::uint64_t{1} << i; }

  std::uint64_t all() const {
    return names.empty() ? 0 : (bit(names.size() - 1) << 1) - 1;
  }

  // Places the names of `left` from topic t on, after the number counter,
  // moving at most `moves` of them (anyMoves: as many as need be) to a
  // topic before the one the index gives their number. The names of the
  // numbers whose last topic this is come here; any other may too, as
  // long as each number keeps one for its own topic.
  bool place(std::size_t t, std::int64_t counter, std::uint64_t left,
             std::size_t moves) {
    // A topic without names hands the number on as it is, so of a run of
    // topics the index gives no number, those after one with names are
    // the ones to fill: each needs a name moved. The search by moves
    // passes over the others.
    const auto fillsAt = [&](std::size_t u) {
      return moves != anyMoves && u > 0 && runEnd[u - 1] != u - 1 &&
             chosen[u - 1] != 0;
    };
    while (moves != anyMoves && t < chosen.size() && due[t] == 0 &&
           runEnd[t] - t >= moves && !fillsAt(t)) {
      chosen[t] = 0;
      ends[t] = -1;
      ++t;
    }
    if (t == chosen.size()) return left == 0;
    const bool fills = fillsAt(t);
    const TState state{t, counter, left, fills};
    if (spent()) return false;
    if (const auto known = failed.find(state);
        known != failed.end() && known->second >= moves)
      return false;
    // What is left must have room in the topics left, and the moves left
    // must do for the names too many for the topics after this one.
    if (leastRoom(left) > (chosen.size() - t) * roomPerTopic ||
        (moves != anyMoves && movesNeeded(t + 1, left) > moves))
      return remember(state, moves);
    const std::uint64_t now = left & due[t];
    std::vector<std::size_t> optional;
    const bool opens = moves != anyMoves && runEnd[t] - t < moves;
    if (moves == anyMoves || fills || opens)
      for (std::size_t i = 0; i < names.size(); ++i)
        if ((left & ~due[t] & bit(i)) != 0) optional.push_back(i);
    if (moves == anyMoves) {
      // The longest first, so that a header too long shows early.
      std::sort(optional.begin(), optional.end(), [&](auto a, auto b) {
        return names[a].name.size() > names[b].name.size();
      });
    } else {
      std::sort(optional.begin(), optional.end(), [&](auto a, auto b) {
        return dueTopic[a] != dueTopic[b]
                   ? dueTopic[a] < dueTopic[b]
                   : names[a].name.size() < names[b].name.size();
      });
    }
    if (fills && runEnd[t] - t >= moves) return remember(state, moves);
    if (choose({t, counter, left, moves, fills}, now, optional, 0,
               leastRoom(now)))
      return true;
    chosen[t] = 0;
    return remember(state, moves);
  }

  struct TTopic {
    std::size_t t;
    std::int64_t counter;
    std::uint64_t left;
    std::size_t moves;  // left to make
    bool fills;         // must take a name
  };

  // Tries the names of `optional` from the k-th on with the topic's names
  // so far, each first taken and then left, while the least room they need
  // fits on a line and moves are left.
  bool choose(const TTopic& topic, std::uint64_t here,
              const std::vector<std::size_t>& optional, std::size_t k,
              std::size_t room) {
    const TDeeper deeper(depth);
    if (depth > depthLimit) tooDeep = true;
    if (spent()) return false;
    ++steps;
    if (k == optional.size()) {
      const std::uint64_t rest = topic.left & ~here;
      if (!keepsOneEach(rest, topic.t)) return false;
      if (topic.fills && (here & ~due[topic.t]) == 0) return false;
      chosen[topic.t] = here;
      return placeAfter(topic.t, topic.counter, rest, topic.moves);
    }
    const std::size_t name = optional[k];
    const std::size_t more = room + names[name].name.size() + 1;
    if (more <= roomPerTopic && topic.moves > 0) {
      TTopic taken = topic;
      if (taken.moves != anyMoves) --taken.moves;
      if (choose(taken, here | bit(name), optional, k + 1, more)) return true;
    }
    return choose(topic, here, optional, k + 1, room);
  }

  // The least room the names take in headers: a name and a comma each.
  std::size_t leastRoom(std::uint64_t set) const {
    std::size_t room = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if ((set & bit(i)) != 0) room += names[i].name.size() + 1;
    return room;
  }

  bool spent() const { return tries > budget || steps > stepLimit || tooDeep; }

  // Counts a choice made on the way to the one being weighed.
  struct TDeeper {
    explicit TDeeper(std::size_t& d) : depth(++d) {}
    ~TDeeper() { --depth; }
    TDeeper(const TDeeper&) = delete;
    TDeeper& operator=(const TDeeper&) = delete;
    std::size_t& depth;
  };

  bool remember(const TState& state, std::size_t moves) {
    std::size_t& known = failed.try_emplace(state, 0).first->second;
    known = std::max(known, moves);
    return false;
  }

  // The least number of names that must move before their topics from
  // topic `from` on: from each, past one name of every number, the
  // longest, until the rest take no more room than a line has.
  std::size_t movesNeeded(std::size_t from, std::uint64_t left) const {
    std::size_t needed = 0;
    for (auto u = std::lower_bound(dueTopics.begin(), dueTopics.end(), from);
         u != dueTopics.end(); ++u) {
      const std::uint64_t here = left & due[*u];
      std::size_t room = leastRoom(here);
      if (room <= roomPerTopic) continue;
      std::vector<std::size_t> spare;
      for (std::size_t i = 0; i < names.size(); ++i)
        if ((here & bit(i)) != 0) spare.push_back(i);
      std::sort(spare.begin(), spare.end(), [&](auto a, auto b) {
        return names[a].name.size() < names[b].name.size();
      });
      // The shortest of each number stays.
      std::uint64_t kept = 0;
      std::vector<std::size_t> movable;
      for (const std::size_t i : spare) {
        if ((kept & numberNames[numberOf[i]]) == 0)
          kept |= bit(i);
        else
          movable.push_back(i);
      }
      for (auto i = movable.rbegin();
           i != movable.rend() && room > roomPerTopic; ++i) {
        room -= names[*i].name.size() + 1;
        ++needed;
      }
    }
    return needed;
  }

  // Goes on after the names chosen for topic t, the header ending on each
  // of its numbers in turn: the number it ends on gives the next one's
  // first name.
  bool placeAfter(std::size_t t, std::int64_t counter, std::uint64_t rest,
                  std::size_t moves) {
    const std::vector<TNamedContext> list = namesOf(t);
    if (list.empty()) {
      ends[t] = -1;
      return place(t + 1, counter, rest, moves);
    }
    const std::vector<TNamedContext> none;
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (k > 0 && list[k].context == list[k - 1].context) continue;
      ++tries;
      std::int64_t next = counter;
      ends[t] = list[k].context;
      if (headerLength(list, next, none, ends[t]) <= headerLineLimit &&
          place(t + 1, next, rest, moves))
        return true;
      if (spent()) break;
    }
    return false;
  }

  // Whether every number whose topic comes after t keeps a name in `rest`.
  bool keepsOneEach(std::uint64_t rest, std::size_t t) const {
    for (std::size_t n = 0; n < numberNames.size(); ++n)
      if (numberTopics[n] > t && (rest & numberNames[n]) == 0) return false;
    return true;
  }

  std::vector<TNamedContext> names;
  std::vector<std::size_t> dueTopic;
  std::vector<std::size_t> numberOf;  // of each name: its place in numberNames
                                      // // of each name: the index gives it
  std::vector<std::uint64_t> due;     // the names each topic must take
  std::vector<std::uint64_t> numberNames;
  std::vector<std::size_t> numberTopics;
  std::vector<std::uint64_t> chosen;  // by topic
  // By topic: the last of the run of topics without names of their own
  // that it is in, or itself.
  std::vector<std::size_t> runEnd;
  std::vector<std::size_t> dueTopics;  // those with names due
  // States that failed, with the most moves they were tried with.
  std::map<TState, std::size_t> failed;
  std::size_t tries = 0;
  std::size_t steps = 0;
  std::size_t depth = 0;
  bool tooDeep = false;
  std::size_t budget = tryBudget;
  std::size_t stepLimit = stepBudget;
};

}  // namespace

bool searchPlacement(const std::vector<TNumberNames>& numbers,
                     std::size_t topics,
                     std::vector<std::vector<TNamedContext>>& placed,
                     std::vector<int>& ends) {
  TPlacementSearch first(numbers, topics);
  TPlacementSearch byMoves(numbers, topics);
  const bool found = first.run();
  if (!found && !byMoves.runByMoves()) return false;
  const TPlacementSearch& search = found ? first : byMoves;
  placed.assign(topics, {});
  for (std::size_t t = 0; t < topics; ++t) placed[t] = search.namesOf(t);
  ends = search.ends;
  return true;
}
