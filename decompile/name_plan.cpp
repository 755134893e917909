#include "decompile/name_plan.h"

#include <algorithm>
#include <stdexcept>

#include "decompile/name_search.h"

namespace {

std::string generatedName(int context,
                          const std::unordered_set<std::string>& taken) {
  std::string name = "Topic" + std::to_string(context);
  while (taken.count(name) != 0) name += '_';
  return name;
}

}  // namespace

bool headerToken(std::string_view name) {
  if (name.empty()) return false;
  if (name.size() == 1)
    return name[0] != ' ' && name[0] != '\b' && name[0] != '\n' &&
           name[0] != '\0';
  return std::all_of(name.begin(), name.end(), headerWordChar);
}

TNamePlan::TNamePlan(std::span<const std::int32_t> index,
                     std::vector<TNamedContext> symbols)
    : byContext(index.size()), contextOffsets(index.begin(), index.end()) {
  for (TNamedContext& symbol : symbols) {
    if (!headerToken(symbol.name))
      throw std::runtime_error("the name \"" + symbol.name +
                               "\" cannot be defined in a topic header");
    if (!allNames.insert(symbol.name).second)
      throw std::runtime_error("the name \"" + symbol.name +
                               "\" is listed twice");
    const auto context = static_cast<std::size_t>(symbol.context);
    if (symbol.context < 0 || context >= index.size() || index[context] < 0) {
      orphans.push_back(std::move(symbol));
      continue;
    }
    byContext[context].push_back(std::move(symbol.name));
  }
  for (const TNamedContext& orphan : orphans) allNames.erase(orphan.name);
  for (std::size_t c = 0; c < index.size(); ++c) {
    if (index[c] < 0) continue;
    const int context = static_cast<int>(c);
    std::vector<std::string>& names = byContext[c];
    reached.emplace(index[c], context);
    if (names.empty()) {
      unnamed[context];
      continue;
    }
    std::sort(names.begin(), names.end());
    if (names.size() > 1) spares.emplace(index[c], context);
  }
}

void TNamePlan::noteReference(int context, std::string_view text) {
  constexpr std::size_t textsKept = 8;
  auto it = unnamed.find(context);
  if (it == unnamed.end() || text.empty() || !headerWordChar(text[0]) ||
      !headerToken(text))
    return;
  for (auto& [seen, count] : it->second) {
    if (seen == text) {
      ++count;
      return;
    }
  }
  if (it->second.size() < textsKept) it->second.emplace_back(text, 1);
}

void TNamePlan::inventNames() {
  for (auto& [context, texts] : unnamed) {
    std::stable_sort(
        texts.begin(), texts.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string name;
    for (const auto& [text, count] : texts) {
      if (allNames.count(text) == 0) {
        name = text;
        break;
      }
    }
    if (name.empty()) name = generatedName(context, allNames);
    allNames.insert(name);
    byContext[static_cast<std::size_t>(context)].push_back(std::move(name));
    ++invented;
  }
  unnamed.clear();
}

std::vector<TNamedContext> TNamePlan::naturalNames(std::int32_t offset,
                                                   std::set<int>& sparesGiven) {
  std::vector<TNamedContext> names;
  const auto [from, to] = reached.equal_range(offset);
  for (auto it = from; it != to; ++it) {
    const std::vector<std::string>& all =
        byContext[static_cast<std::size_t>(it->second)];
    const std::size_t kept = sparesGiven.count(it->second) ? 1 : all.size();
    for (std::size_t i = 0; i < kept; ++i)
      names.push_back({all[i], it->second});
  }
  if (from == to) {
    // Unreached: a later topic took its number. The nearest such topic's
    // spare names come here.
    auto spare = spares.lower_bound({offset + 1, -1});
    if (spare != spares.end()) {
      const std::vector<std::string>& all =
          byContext[static_cast<std::size_t>(spare->second)];
      for (std::size_t i = 1; i < all.size(); ++i)
        names.push_back({all[i], spare->second});
      sparesGiven.insert(spare->second);
      spares.erase(spare);
    }
  }
  std::sort(names.begin(), names.end(), headerOrder);
  return names;
}

void TNamePlan::placeNames() {
  const std::set<std::pair<std::int32_t, int>> unplaced = spares;
  std::set<int> sparesGiven;
  placed.clear();
  placed.reserve(records.size());
  for (const std::int32_t offset : records)
    placed.push_back(naturalNames(offset, sparesGiven));
  effort = 0;
  if (fitHeaders(false)) return;
  // Moves to earlier topics are not enough: names may also go to later
  // topics, up to the one the index gives their number.
  placed.clear();
  sparesGiven.clear();
  spares = unplaced;
  for (const std::int32_t offset : records)
    placed.push_back(naturalNames(offset, sparesGiven));
  effort = 0;
  if (fitHeaders(true)) return;
  const std::vector<std::vector<TNamedContext>> tried = placed;
  for (const bool shortestStays : {true, false}) {
    for (const bool hopeful : {false, true}) {
      effort = 0;
      if (packNames(shortestStays, hopeful) && fitHeaders(true)) return;
    }
  }
  std::vector<TNumberNames> numbers;
  for (std::size_t c = 0; c < byContext.size(); ++c)
    if (contextOffsets[c] >= 0 && !byContext[c].empty())
      numbers.push_back({static_cast<int>(c),
                         reachingTopic(static_cast<int>(c)), byContext[c]});
  if (searchPlacement(numbers, records.size(), placed, ends) &&
      fitHeaders(true))
    return;
  placed = tried;  // headerLine says which header does not fit
  ends.clear();
}

// Fills the topics from the last one back, each up to a line: first with
// one name of every number the index gives it (the shortest, or the
// longest), then with the longest names left that may stand there, which
// are any whose numbers the index gives to it or a later topic. What is
// left can still go to any topic before, so filling each as far as it goes
// leaves the least for them. The number before a header is not known yet:
// it is taken to give none of the header's numbers, or, `hopeful`, the one
// that shortens it most, for the topic before to give by ending on the
// name before it. False when names are left over.
bool TNamePlan::packNames(bool shortestStays, bool hopeful) {
  std::vector<std::vector<int>> reachingHere(records.size());
  for (std::size_t c = 0; c < byContext.size(); ++c)
    if (contextOffsets[c] >= 0 && !byContext[c].empty())
      reachingHere[reachingTopic(static_cast<int>(c))].push_back(
          static_cast<int>(c));
  const auto longer = [](const TNamedContext& a, const TNamedContext& b) {
    return a.name.size() != b.name.size() ? a.name.size() > b.name.size()
                                          : a.name < b.name;
  };
  const std::vector<TNamedContext> none;
  const auto length = [&](const std::vector<TNamedContext>& names) {
    effort += (names.size() + 1) * (names.size() + 1) * (hopeful ? 2 : 1);
    std::int64_t unknown = -2;
    std::size_t shortest = headerLength(names, unknown, none);
    for (const TNamedContext& name : names) {
      if (!hopeful) break;
      std::int64_t given = name.context - 1;
      shortest = std::min(shortest, headerLength(names, given, none));
    }
    return shortest;
  };
  std::vector<TNamedContext> left;
  placed.assign(records.size(), {});
  for (std::size_t t = records.size(); t-- > 0;) {
    std::vector<TNamedContext>& names = placed[t];
    for (const int context : reachingHere[t]) {
      std::vector<TNamedContext> all;
      for (const std::string& name :
           byContext[static_cast<std::size_t>(context)])
        all.push_back({name, context});
      std::sort(all.begin(), all.end(), longer);
      if (shortestStays) std::reverse(all.begin(), all.end());
      names.push_back(all.front());
      left.insert(left.end(), all.begin() + 1, all.end());
    }
    std::sort(names.begin(), names.end(), headerOrder);
    std::sort(left.begin(), left.end(), longer);
    // A name takes its characters and a comma, less at most what it saves:
    // the "=N" of a name whose number follows its own, and the blank after
    // the keyword.
    constexpr std::size_t saving = 7;
    // A header that refuses this many names in a row is taken as full.
    constexpr int refusals = 32;
    std::size_t used = names.empty() ? 0 : length(names);
    int refused = 0;
    for (auto name = left.begin(); name != left.end() && refused < refusals;) {
      if (effort > fallbackEffort()) return false;
      if (used + name->name.size() + 1 > headerLineLimit + saving) {
        ++name;
        continue;
      }
      const auto inserted = names.insert(
          std::upper_bound(names.begin(), names.end(), *name, headerOrder),
          *name);
      const std::size_t size = length(names);
      if (size <= headerLineLimit) {
        used = size;
        refused = 0;
        name = left.erase(name);
      } else {
        names.erase(inserted);
        ++refused;
        ++name;
      }
    }
  }
  return left.empty();
}

std::size_t TNamePlan::reachingTopic(int context) const {
  const std::int32_t offset = contextOffsets[static_cast<std::size_t>(context)];
  return static_cast<std::size_t>(
      std::lower_bound(records.begin(), records.end(), offset) -
      records.begin());
}

// A name may leave its topic unless the index gives the topic its number
// and no other name of the topic has that number.
bool TNamePlan::movable(std::size_t topic, const TNamedContext& name) const {
  if (contextOffsets[static_cast<std::size_t>(name.context)] != records[topic])
    return true;
  return std::count_if(placed[topic].begin(), placed[topic].end(),
                       [&](const TNamedContext& n) {
                         return n.context == name.context;
                       }) > 1;
}

// Moves names of a header too long for a line to earlier topics, and with
// `later` to later ones too, up to the one the index gives the name's
// number, or swaps them there with other names of their numbers: its own
// names, or those of the topic before it, whose last number decides
// whether its first one needs "=N". It takes the first
// move that lets the header fit, or else the one that shortens it most,
// while the other headers it changes still fit. Each move fits the first
// header too long, or shortens it, so this ends. True when every header
// fits.
bool TNamePlan::fitHeaders(bool later) {
  // How far a name may move, so that a long file stays quick.
  constexpr std::size_t reach = 256;
  std::vector<std::int64_t> before(records.size(), 2);
  std::size_t start = 0;
  for (;;) {
    std::size_t t = start;
    std::int64_t running = before[start];
    for (; t < placed.size(); ++t) {
      before[t] = running;
      if (headerSize(t, running) > headerLineLimit) break;
    }
    if (t == placed.size()) return true;
    std::int64_t scratch = before[t];
    std::size_t shortest = headerSize(t, scratch);
    // A name that leaves `from` for `to`, or with `swap`, one there of its
    // number that comes back in its place.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct TMove {
      std::size_t from, name, to, swap;
    } best{t, 0, t, none};
    bool fits = false;
    const auto insertSorted = [](std::vector<TNamedContext>& names,
                                 const TNamedContext& name) {
      return names.insert(
          std::upper_bound(names.begin(), names.end(), name, headerOrder),
          name);
    };
    // Weighs the change made to the topics from `from` and `to`.
    const auto weigh = [&](const TMove& move) {
      std::int64_t c = before[std::min(move.to, move.from)];
      std::size_t length = 0;
      for (std::size_t i = std::min(move.to, move.from);
           i <= std::max(move.to, t); ++i) {
        const std::size_t size = headerSize(i, c);
        if (i == t)
          length = size;
        else if (size > headerLineLimit)
          return;
      }
      if (length < shortest) {
        shortest = length;
        best = move;
        fits = length <= headerLineLimit;
      }
    };
    for (std::size_t from = t; from + 2 > t && !fits; --from) {
      for (std::size_t k = 0; k < placed[from].size() && !fits; ++k) {
        if (effort > (later ? fallbackEffort() : usualEffort)) return false;
        const bool moves = movable(from, placed[from][k]);
        if (!moves && !later) continue;
        const TNamedContext name = placed[from][k];
        const auto place =
            placed[from].begin() + static_cast<std::ptrdiff_t>(k);
        placed[from].erase(place);
        const std::size_t last =
            later ? std::min(reachingTopic(name.context), t + reach) : from;
        // Earlier topics first, the nearest first, then later ones.
        std::vector<std::size_t> targets;
        for (std::size_t u = from; u-- > 0 && u + reach > t;)
          targets.push_back(u);
        for (std::size_t u = from + 1; u <= last; ++u) targets.push_back(u);
        for (const std::size_t u : targets) {
          if (fits) break;
          std::vector<TNamedContext>& target = placed[u];
          if (moves) {
            const auto inserted = insertSorted(target, name);
            weigh({from, k, u, none});
            target.erase(inserted);
          }
          // The topic the index gives a number keeps one of its names,
          // not necessarily the first.
          for (std::size_t j = 0; later && !fits && j < target.size(); ++j) {
            if (target[j].context != name.context) continue;
            const TNamedContext other = target[j];
            target.erase(target.begin() + static_cast<std::ptrdiff_t>(j));
            const auto inserted = insertSorted(target, name);
            const auto back = insertSorted(placed[from], other);
            weigh({from, k, u, j});
            placed[from].erase(back);
            target.erase(inserted);
            insertSorted(target, other);
          }
        }
        placed[from].insert(
            placed[from].begin() + static_cast<std::ptrdiff_t>(k), name);
      }
      if (from == 0) break;
    }
    if (best.to == t) return false;  // headerLine says it does not fit
    std::vector<TNamedContext>& source = placed[best.from];
    const TNamedContext name = source[best.name];
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(best.name));
    std::vector<TNamedContext>& target = placed[best.to];
    if (best.swap != none) {
      const TNamedContext other = target[best.swap];
      target.erase(target.begin() + static_cast<std::ptrdiff_t>(best.swap));
      insertSorted(source, other);
    }
    insertSorted(target, name);
    start = std::min(best.to, best.from);
  }
}

std::vector<TNamedContext> TNamePlan::namesFor(std::int32_t offset) {
  const auto it = std::lower_bound(records.begin(), records.end(), offset);
  if (it == records.end() || *it != offset) return {};
  return placed[static_cast<std::size_t>(it - records.begin())];
}

const std::vector<TNamedContext>& TNamePlan::following(
    std::size_t topic) const {
  static const std::vector<TNamedContext> none;
  const std::size_t names = placed[topic].size();
  effort += names * names + 1;
  return topic + 1 < placed.size() ? placed[topic + 1] : none;
}

std::size_t TNamePlan::headerSize(std::size_t topic, std::int64_t& c) const {
  const std::vector<TNamedContext>& next = following(topic);
  return headerLength(placed[topic], c, next, ends.empty() ? -1 : ends[topic]);
}

std::string TNamePlan::headerLine(std::int32_t offset) {
  const auto it = std::lower_bound(records.begin(), records.end(), offset);
  if (it == records.end() || *it != offset) return {};
  const auto topic = static_cast<std::size_t>(it - records.begin());
  const std::vector<TNamedContext>& next = following(topic);
  std::string line =
      headerFor(placed[topic], counter, next, ends.empty() ? -1 : ends[topic]);
  if (line.size() > headerLineLimit)
    throw std::runtime_error("its names do not fit on one header line");
  return line;
}

std::span<const std::string> TNamePlan::namesOf(int context) const {
  if (context < 0 || static_cast<std::size_t>(context) >= byContext.size())
    return {};
  return byContext[static_cast<std::size_t>(context)];
}

bool TNamePlan::defines(std::string_view name) const {
  return allNames.count(std::string(name)) != 0;
}
