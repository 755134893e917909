#include "decompile/name_plan.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::size_t lineLimit = 255;

bool wordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

std::string generatedName(int context,
                          const std::unordered_set<std::string>& taken) {
  std::string name = "Topic" + std::to_string(context);
  while (taken.count(name) != 0) name += '_';
  return name;
}

// header: "." "topic" name ["=" number] {"," name ["=" number]}
std::string composeHeader(const std::vector<TNamedContext>& names,
                          std::int64_t& counter, std::string_view separator) {
  std::string line = ".topic ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += separator;
    line += names[i].name;
    if (names[i].context != counter + 1)
      line += "=" + std::to_string(names[i].context);
    counter = names[i].context;
  }
  return line;
}

}  // namespace

bool headerToken(std::string_view name) {
  if (name.empty()) return false;
  if (name.size() == 1)
    return name[0] != ' ' && name[0] != '\b' && name[0] != '\n' &&
           name[0] != '\0';
  return std::all_of(name.begin(), name.end(), wordChar);
}

TNamePlan::TNamePlan(std::span<const std::int32_t> index,
                     std::vector<TNamedContext> symbols)
    : byContext(index.size()) {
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
  if (it == unnamed.end() || text.empty() || !wordChar(text[0]) ||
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

std::vector<TNamedContext> TNamePlan::namesFor(std::int32_t offset) {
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
  std::sort(names.begin(), names.end(),
            [](const TNamedContext& a, const TNamedContext& b) {
              return a.context != b.context ? a.context < b.context
                                            : a.name < b.name;
            });
  return names;
}

std::string TNamePlan::headerLine(const std::vector<TNamedContext>& names) {
  const std::int64_t start = counter;
  std::string line = composeHeader(names, counter, ", ");
  if (line.size() > lineLimit) {
    counter = start;
    line = composeHeader(names, counter, ",");
  }
  if (line.size() > lineLimit)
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
