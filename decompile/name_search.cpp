#include "decompile/name_search.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

namespace {

// Headers weighed, and choices of names made, before the search gives up.
constexpr std::size_t tryBudget = 2000000;
constexpr std::size_t stepBudget = 100000000;
// A header takes ".topic", each name and a comma between two: five more
// than its names' least room (a name and a comma each).
constexpr std::size_t keywordRoom = 5;
constexpr std::size_t roomPerTopic = headerLineLimit - keywordRoom;
// Names the search takes on: one bit each.
constexpr std::size_t nameLimit = 40;

class TPlacementSearch {
 public:
  TPlacementSearch(const std::vector<TNumberNames>& numbers, std::size_t topics)
      : ends(topics, -1), due(topics, 0), chosen(topics, 0) {
    for (const TNumberNames& number : numbers) {
      std::uint64_t all = 0;
      for (const std::string& name : number.names) {
        if (names.size() < nameLimit) all |= bit(names.size());
        names.push_back({name, number.context});
      }
      due[number.topic] |= all;
      numberNames.push_back(all);
      numberTopics.push_back(number.topic);
    }
  }

  bool run() {
    return names.size() <= nameLimit &&
           place(0, 2, names.empty() ? 0 : (bit(names.size() - 1) << 1) - 1);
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
  using TState = std::tuple<std::size_t, std::int64_t, std::uint64_t>;

  static std::uint64_t bit(std::size_t i) { return std::uint64_t{1} << i; }

  // Places the names of `left` from topic t on, after the number counter.
  // The names of the numbers whose last topic this is come here; any other
  // may too, as long as each number keeps one for its own topic.
  bool place(std::size_t t, std::int64_t counter, std::uint64_t left) {
    if (t == chosen.size()) return left == 0;
    const TState state{t, counter, left};
    if (spent() || failed.count(state) != 0) return false;
    // What is left must have room in the topics left.
    if (leastRoom(left) > (chosen.size() - t) * roomPerTopic)
      return remember(state);
    const std::uint64_t now = left & due[t];
    std::vector<std::size_t> optional;
    for (std::size_t i = 0; i < names.size(); ++i)
      if ((left & ~due[t] & bit(i)) != 0) optional.push_back(i);
    // The longest first, so that a header too long shows early.
    std::sort(optional.begin(), optional.end(), [&](auto a, auto b) {
      return names[a].name.size() > names[b].name.size();
    });
    if (choose(t, counter, left, now, optional, 0, leastRoom(now))) return true;
    chosen[t] = 0;
    return remember(state);
  }

  // Tries the names of `optional` from the k-th on with the topic's names
  // so far, each first taken and then left, while the least room they need
  // fits on a line.
  bool choose(std::size_t t, std::int64_t counter, std::uint64_t left,
              std::uint64_t here, const std::vector<std::size_t>& optional,
              std::size_t k, std::size_t room) {
    if (spent()) return false;
    ++steps;
    if (k == optional.size()) {
      const std::uint64_t rest = left & ~here;
      if (!keepsOneEach(rest, t)) return false;
      chosen[t] = here;
      return placeAfter(t, counter, rest);
    }
    const std::size_t name = optional[k];
    const std::size_t more = room + names[name].name.size() + 1;
    if (more <= roomPerTopic &&
        choose(t, counter, left, here | bit(name), optional, k + 1, more))
      return true;
    return choose(t, counter, left, here, optional, k + 1, room);
  }

  // The least room the names take in headers: a name and a comma each.
  std::size_t leastRoom(std::uint64_t set) const {
    std::size_t room = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if ((set & bit(i)) != 0) room += names[i].name.size() + 1;
    return room;
  }

  bool spent() const { return tries > tryBudget || steps > stepBudget; }

  bool remember(const TState& state) {
    failed.insert(state);
    return false;
  }

  // Goes on after the names chosen for topic t, the header ending on each
  // of its numbers in turn: the number it ends on gives the next one's
  // first name.
  bool placeAfter(std::size_t t, std::int64_t counter, std::uint64_t rest) {
    const std::vector<TNamedContext> list = namesOf(t);
    if (list.empty()) {
      ends[t] = -1;
      return place(t + 1, counter, rest);
    }
    const std::vector<TNamedContext> none;
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (k > 0 && list[k].context == list[k - 1].context) continue;
      ++tries;
      std::int64_t next = counter;
      ends[t] = list[k].context;
      if (headerFor(list, next, none, ends[t]).size() <= headerLineLimit &&
          place(t + 1, next, rest))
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
  std::vector<std::uint64_t> due;  // the names each topic must take
  std::vector<std::uint64_t> numberNames;
  std::vector<std::size_t> numberTopics;
  std::vector<std::uint64_t> chosen;  // by topic
  std::set<TState> failed;
  std::size_t tries = 0;
  std::size_t steps = 0;
};

}  // namespace

bool searchPlacement(const std::vector<TNumberNames>& numbers,
                     std::size_t topics,
                     std::vector<std::vector<TNamedContext>>& placed,
                     std::vector<int>& ends) {
  TPlacementSearch search(numbers, topics);
  if (!search.run()) return false;
  placed.assign(topics, {});
  for (std::size_t t = 0; t < topics; ++t) placed[t] = search.namesOf(t);
  ends = search.ends;
  return true;
}
