#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decompile/header_form.h"
#include "decompile/source_writer.h"

// Which topic names go into which header, so that koru numbers them and
// indexes the topics as the help file has them.
//
// Every context number of the index gets its names from the symbol file.
// One the file does not name gets an invented name: the text its references
// show most often, when that can be a name ("{Editor}" was most likely
// written for a topic named Editor), or else "Topic" and the number, with
// "_" added while that is taken. The topic the index reaches keeps the
// first of a number's names; the others go to a topic before it that the
// index does not reach, since a later topic took its number. Which names
// go where does not change a byte of the help file or the symbol file: a
// name's number, not its place, decides both. So where a header would not
// fit on one line, names move to other topics until every header fits:
// any topic before the one the index gives a number may define a name of
// that number, and the topic the index gives it keeps one.
class TNamePlan : public TTargetNames {
 public:
  // `index` holds the record offset of each context, -1 for none. Throws
  // std::runtime_error for a name no header can define. Before the plan is
  // used, names are invented: give inventing() the text of references to
  // the contexts that need them, then call inventNames().
  TNamePlan(std::span<const std::int32_t> index,
            std::vector<TNamedContext> symbols);

  // True when some context has no name yet.
  bool inventing() const { return !unnamed.empty(); }
  // A reference to the context shows the text (blanks as byte 255).
  void noteReference(int context, std::string_view text);
  // Gives every context still without a name its invented one.
  void inventNames();
  // The next topic record in file order; every one is noted before
  // placeNames().
  void noteRecord(std::int32_t offset) { records.push_back(offset); }
  // Decides which names each topic defines.
  void placeNames();

  // The names of the topic record at the offset, in header order; none
  // for a topic without a name. Asked once per record, in file order.
  std::vector<TNamedContext> namesFor(std::int32_t offset);
  // The header line of the topic record at the offset, the next one in
  // file order, with "=N" wherever the running number would not give N.
  // Throws std::runtime_error when it does not fit on a line.
  std::string headerLine(std::int32_t offset);

  std::span<const std::string> namesOf(int context) const override;
  bool defines(std::string_view name) const override;

  // Contexts that got a generated name.
  int inventedNames() const { return invented; }
  // Symbol file names whose numbers have no topic; they are left out.
  const std::vector<TNamedContext>& namesWithoutTopic() const {
    return orphans;
  }

 private:
  std::vector<std::vector<std::string>> byContext;  // by context number
  std::vector<std::int32_t> contextOffsets;         // the index
  std::unordered_set<std::string> allNames;
  // Record offset -> the contexts the index gives it.
  std::multimap<std::int32_t, int> reached;
  // Contexts with names to spare, by the offset of the topic they reach.
  std::set<std::pair<std::int32_t, int>> spares;
  std::vector<std::int32_t> records;  // in file order
  // The names of each record, in record order.
  std::vector<std::vector<TNamedContext>> placed;
  // The number each header ends on, where the plan decides it; empty for
  // the usual forms.
  std::vector<int> ends;
  // The work a way of placing the names has taken, in names chained into
  // headers. Each way gives up past its limit, so that the time a file
  // takes stays in proportion to its names: the usual moves to earlier
  // topics past a limit no file of sense comes near, each later way past
  // a small one.
  mutable std::size_t effort = 0;
  static constexpr std::size_t usualEffort = 200000000;
  std::size_t fallbackEffort() const {
    return 2000000 + 10000 * allNames.size();
  }
  std::vector<TNamedContext> orphans;
  int invented = 0;
  // Contexts without names, with the texts their references show and how
  // often; a few texts per context are enough to find the usual one.
  std::map<int, std::vector<std::pair<std::string, int>>> unnamed;
  std::int64_t counter = 2;

  std::vector<TNamedContext> naturalNames(std::int32_t offset,
                                          std::set<int>& sparesGiven);
  bool movable(std::size_t topic, const TNamedContext& name) const;
  std::size_t reachingTopic(int context) const;
  // The names of the topic after, for the header of this one, which counts
  // as work.
  const std::vector<TNamedContext>& following(std::size_t topic) const;
  std::size_t headerSize(std::size_t topic, std::int64_t& c) const;
  bool fitHeaders(bool later);
  bool packNames(bool shortestStays, bool hopeful);
};

// True when a header can define the name: one run of letters, digits and
// underscores, or one other character that is not a blank.
bool headerToken(std::string_view name);
