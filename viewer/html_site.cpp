#include "viewer/html_site.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "helpfile/help_format.h"
#include "platform/processors.h"
#include "util/divide_path.h"
#include "viewer/html_live.h"
#include "viewer/html_names.h"
#include "viewer/html_pages.h"
#include "viewer/html_search_index.h"
#include "viewer/html_site_folder.h"
#include "viewer/html_text.h"
#include "viewer/ordered_work.h"

namespace {

// A page of the site that other names lead to.
struct TRedirect {
  // Claimed in nameTopics, long before the page is written, so that no later claim can take it.
  std::string file;
  // Points into the caller's symbols, which must outlive the writer.
  const TSymbol* name;
  std::uint32_t page;  // the page it leads to
};

// A name in the alphabetical list, with the page it leads to.
struct TNameEntry {
  const TSymbol* name;
  std::uint32_t page;
};

// No page yet.
constexpr std::uint32_t noPage = 0xFFFFFFFF;

// Only the name part is asked for, so help.HLP gives the title "help".
std::string defaultTitle(const std::string& path) {
  char name[pathPartCapacity];
  dividePath(path.c_str(), nullptr, nullptr, name, nullptr);
  return name;
}

class TSiteWriter {
 public:
  TSiteWriter(THelpReader& reader, std::span<const TSymbol> names,
              const THelpTitles& titles, const TTextDecoder& decoder,
              const THtmlSiteRequest& request)
      : reader_(reader),
        titles_(titles),
        decoder_(decoder),
        lang_(request.lang),
        search_([this](std::string_view piece) { writeSearchPiece(piece); }),
        folder_(request.outDir, request.force, request.inputs),
        pageOfContext_(reader.index().size(), noPage),
        maxUnreachedPages_(request.maxUnreachedPages),
        knownUnreached_(request.unreachedTopics),
        liveStamp_(request.liveStamp) {
    // Command lines and file names are taken to be UTF-8.
    title_ = TTextDecoder().toUtf8(
        request.title.empty() ? defaultTitle(reader.path()) : request.title);
    nameTopics(names);
  }

  std::vector<std::string> write();

 private:
  // A page of a topic record.
  struct TPage {
    THtmlPageLink link;
    bool written = false;
    std::size_t titleBytes = 0;  // of a title taken from the first paragraph
  };

  // The writing of one topic's page: built on any thread, finished in file
  // order.
  struct TPageTask {
    std::unique_ptr<THelpTopic> topic;
    std::uint32_t page = noPage;
    std::uint32_t previous = noPage;
    std::uint32_t next = noPage;
    THtmlSearchPage search;
    std::exception_ptr failure;  // of building it
  };
  // Pages that follow one another, built by one thread: a handful of small
  // topics' pages is too little work to hand to a thread one at a time.
  struct TPageBatch {
    std::vector<TPageTask> pages;
    std::size_t weight = 0;
  };

  std::string utf8(std::string_view bytes) const {
    return decoder_.toUtf8(bytes);
  }

  std::uint32_t addPage(std::int32_t offset, THtmlPageLink link);
  // Points every context at the page of its record.
  void mapContexts();
  void nameTopics(std::span<const TSymbol> names);
  void numberUnnamedTopics();
  // Whether the topic of the record gets a page of its own.
  bool hasPage(const THelpRecord& record) const {
    return !listUnreached_ || reached_.contains(record.offset);
  }
  void countUnreached();
  std::uint32_t pageOf(const THelpRecord& record, long ordinal);
  // The topic's references as the page links them.
  std::vector<THtmlLink> linksOf(const THelpTopic& topic) const;
  // The HTML of a title taken from the first paragraph, titleBytes long,
  // with its references; returns where the text after it begins.
  std::int64_t appendHeading(std::string& heading, const THelpTopic& topic,
                             std::size_t titleBytes,
                             std::span<const THtmlLink> links) const;
  // The topic's text from start on.
  void appendBody(std::string& out, const THelpTopic& topic,
                  std::vector<THtmlLink>& links, std::int64_t start = 0) const;
  void takeTitle(const THelpRecord& record, std::uint32_t page);
  // The lines of the topic's text as the search shows them: the first
  // `count` of lines, whose strings are kept for their room.
  void searchLines(const THelpTopic& topic, std::vector<std::string>& lines,
                   std::size_t& count) const;
  void writeSearchPiece(std::string_view piece);
  void writeTopicPage(TOrderedWork& work, std::unique_ptr<THelpTopic> topic,
                      std::uint32_t page, std::uint32_t previous,
                      std::uint32_t next);
  // Hands the pages gathered so far to the threads.
  void writeBatch(TOrderedWork& work);
  // What building a page needs, kept from one page to the next by the
  // thread that builds them.
  struct TPageScratch {
    std::string heading;
    std::string html;
  };
  // What preparing a page's words needs, kept from one page to the next.
  struct TSearchScratch {
    std::vector<std::string> lines;
    THtmlWordTable words;
  };
  // The words of the page, for the search index.
  THtmlSearchPage searchPage(const THelpTopic& topic, std::uint32_t page);
  // Writes the page's file; threads may build pages at once, as nothing
  // the walk changes meanwhile is read.
  void buildTopicPage(TPageTask& task, TPageScratch& scratch) const;
  void startUnreachedPage();
  void listUnreached(const THelpTopic& topic, long ordinal);
  void finishUnreachedPage();
  const THtmlPageLink& linkOf(std::uint32_t page) const;
  THtmlLink referenceOf(const THelpLink& link, std::int64_t position) const;
  void writeContents();
  // The page with the live preview's script, in that mode.
  std::string& withLiveScript(std::string& page) const;

  THelpReader& reader_;
  const THelpTitles& titles_;
  const TTextDecoder& decoder_;
  std::string lang_;
  THtmlSearchIndex search_;
  bool searchStarted_ = false;
  THtmlSiteFolder folder_;
  std::string title_;
  THtmlFileNames files_;
  std::vector<TPage> pages_;
  std::unordered_map<std::int32_t, std::uint32_t> pageAt_;  // by offset
  std::vector<std::uint32_t> pageOfContext_;
  std::vector<TRedirect> redirects_;
  std::vector<TNameEntry> names_;
  std::vector<std::uint32_t> contents_;  // pages in file order
  std::vector<TPageScratch> scratch_;    // one for each thread
  TPageBatch batch_;                     // pages not yet handed on
  TSearchScratch searchScratch_;
  // Past this many topics that no index entry reaches, they are listed on
  // one page instead of a page each.
  long maxUnreachedPages_;
  std::optional<long> knownUnreached_;
  std::string liveStamp_;
  long unreached_ = 0;
  bool listUnreached_ = false;
  std::unordered_set<std::int32_t> reached_;  // records the index leads to
  std::uint32_t unreachedPage_ = noPage;      // the page that lists them
  std::string listed_;  // the part of that page still to be written
};

// Gives back a container's memory, which clearing it would keep.
template <class T>
void release(T& container) {
  T().swap(container);
}

// What a page holds besides its topic's text, roughly: the weight of a
// page's task is its text and this.
constexpr std::size_t pageWeight = 4096;
// The text of the pages being built at once, at most (a larger topic's
// page is built alone).
constexpr std::size_t pagesInFlight = std::size_t{1} << 17;
// The text of the pages handed to a thread at once, at least.
constexpr std::size_t batchWeight = std::size_t{1} << 15;
// The pages are built beside the walk that reads the topics, which
// prepares their words meanwhile. Each thread that builds pages takes a few
// hundred kilobytes with the pages waiting for it, and the creation of
// files, which a folder takes one at a time, does not spread: past two,
// threads add more memory than speed.
constexpr unsigned maxPageThreads = 2;
// Past this, a page's room is given back once it is written.
constexpr std::size_t largePage = std::size_t{1} << 18;

// The returned number is the page's position in pages_. An offset must be added only once: a
// second call would point pageAt_ at the new page and leave the first one without a record.
std::uint32_t TSiteWriter::addPage(std::int32_t offset, THtmlPageLink link) {
  const auto page = static_cast<std::uint32_t>(pages_.size());
  pages_.push_back({std::move(link)});
  pageAt_[offset] = page;
  return page;
}

// Runs after nameTopics and again once unnamed records have pages, because their contexts find
// nothing the first time. Contexts with the same offset share a page; those without one keep
// noPage.
void TSiteWriter::mapContexts() {
  const std::span<const std::int32_t> index = reader_.index();
  for (std::size_t context = 0; context < index.size(); ++context) {
    const auto found = pageAt_.find(index[context]);
    if (found != pageAt_.end()) pageOfContext_[context] = found->second;
  }
}

void TSiteWriter::nameTopics(std::span<const TSymbol> names) {
  const std::span<const std::int32_t> index = reader_.index();
  // Names of the records the index reaches, by offset, which is file order.
  std::map<std::int32_t, std::vector<const TSymbol*>> byRecord;
  for (const TSymbol& name : names) {
    if (name.context < 0 ||
        static_cast<std::size_t>(name.context) >= index.size())
      continue;
    const std::int32_t position = index[static_cast<std::size_t>(name.context)];
    if (position > 0) byRecord[position].push_back(&name);
  }
  // Every named record gets a page, and most sites have little more, so the
  // list is sized once rather than left to grow by doubling.
  pages_.reserve(pages_.size() + byRecord.size() + 1);
  std::vector<std::uint32_t> recordPages;
  recordPages.reserve(byRecord.size());
  for (auto& [position, recordNames] : byRecord) {
    std::sort(recordNames.begin(), recordNames.end(),
              [](const TSymbol* a, const TSymbol* b) {
                return std::pair(a->context, a->name) <
                       std::pair(b->context, b->name);
              });
    const TSymbol& first = *recordNames.front();
    recordPages.push_back(addPage(
        position, {files_.claimTopicName(first.name), utf8(first.name), {}}));
  }
  std::size_t record = 0;
  for (const auto& [position, recordNames] : byRecord) {
    const std::uint32_t page = recordPages[record++];
    for (const TSymbol* name : recordNames) {
      names_.push_back({name, page});
      if (name != recordNames.front())
        redirects_.push_back({files_.claimTopicName(name->name), name, page});
    }
  }
  mapContexts();
}

// Topics that the index reaches without a name get their ordinal as name,
// and links to them need it before the walk that writes the pages comes to
// them: a first walk numbers the records. It gives the topics no index
// entry reaches their pages too, so that the list of pages is complete
// before pages are built.
void TSiteWriter::numberUnnamedTopics() {
  const std::span<const std::int32_t> index = reader_.index();
  bool allNamed = true;
  for (std::size_t context = 0; context < index.size(); ++context)
    allNamed =
        allNamed && (index[context] <= 0 || pageOfContext_[context] != noPage);
  if (allNamed && (unreached_ == 0 || listUnreached_)) return;
  long ordinal = 0;
  reader_.forEachRecord([&](THelpRecord& record) {
    ++ordinal;
    if (hasPage(record)) pageOf(record, ordinal);
    record.topic.reset();
  });
  mapContexts();
}

// Text before the first header of a source makes a topic no index entry
// reaches, so a few get pages as every other topic does; a file with many
// more would make a site of as many files.
void TSiteWriter::countUnreached() {
  for (const std::int32_t position : reader_.index())
    if (position > 0) reached_.insert(position);
  if (knownUnreached_) {
    unreached_ = *knownUnreached_;
  } else {
    reader_.forEachRecord([&](THelpRecord& record) {
      if (!reached_.contains(record.offset)) ++unreached_;
      record.topic.reset();
    });
  }
  listUnreached_ = unreached_ > maxUnreachedPages_;
}

std::uint32_t TSiteWriter::pageOf(const THelpRecord& record, long ordinal) {
  const auto found = pageAt_.find(record.offset);
  if (found != pageAt_.end()) return found->second;
  return addPage(
      record.offset,
      {files_.claimOrdinal(ordinal), "Topic " + std::to_string(ordinal), {}});
}

// The empty link stands for a missing neighbour and makes the page show a plain label. It is
// static so that the returned reference stays valid; a reference into pages_ lasts only until a
// page is added.
const THtmlPageLink& TSiteWriter::linkOf(std::uint32_t page) const {
  static const THtmlPageLink none;
  return page == noPage ? none : pages_[page].link;
}

THtmlLink TSiteWriter::referenceOf(const THelpLink& link,
                                   std::int64_t position) const {
  THtmlLink html;
  html.offset = position - 1;
  html.span = link.span;
  const auto context = static_cast<std::uint16_t>(link.target);
  if (context == unresolvedTarget) {
    html.why = "Broken reference: the topic it names was never defined";
    return html;
  }
  if (context >= pageOfContext_.size() || pageOfContext_[context] == noPage) {
    html.why = "Broken reference: context " + std::to_string(context) +
               " has no topic";
    return html;
  }
  html.href = pages_[pageOfContext_[context]].link.file;
  return html;
}

void TSiteWriter::takeTitle(const THelpRecord& record, std::uint32_t page) {
  const THelpTitle title = titles_.of(*record.topic, record.offset);
  pages_[page].link.title = utf8(title.text);
  pages_[page].titleBytes =
      title.source == TTitleSource::text ? title.text.size() : 0;
}

std::vector<THtmlLink> TSiteWriter::linksOf(const THelpTopic& topic) const {
  const std::vector<std::int64_t> positions = linkPositions(topic);
  std::vector<THtmlLink> links;
  links.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    links.push_back(referenceOf(topic.links[i], positions[i]));
  return links;
}

// A title taken from the first paragraph heads the page, with its
// references, and the text goes on after it and the line feed that follows
// it.
std::int64_t TSiteWriter::appendHeading(
    std::string& heading, const THelpTopic& topic, std::size_t titleBytes,
    std::span<const THtmlLink> links) const {
  if (titleBytes == 0) return 0;
  const std::string_view first = topic.firstPara->text();
  const std::size_t begin = first.find_first_not_of('\n');
  appendInlineText(heading, first.substr(begin, titleBytes),
                   static_cast<std::int64_t>(begin), links, decoder_);
  auto start = static_cast<std::int64_t>(first.size());
  const THelpParagraph* second = topic.firstPara->nextPara;
  if (second != nullptr && second->text().starts_with('\n')) ++start;
  return start;
}

void TSiteWriter::appendBody(std::string& out, const THelpTopic& topic,
                             std::vector<THtmlLink>& links,
                             std::int64_t start) const {
  std::vector<THtmlParagraph> paragraphs;
  std::int64_t at = 0;
  for (const THelpParagraph* p = topic.firstPara; p != nullptr;
       p = p->nextPara) {
    const std::string_view text = p->text();
    const auto skipped = static_cast<std::size_t>(std::clamp<std::int64_t>(
        start - at, 0, static_cast<std::int64_t>(text.size())));
    at += static_cast<std::int64_t>(text.size());
    if (skipped > 0 && skipped == text.size()) continue;
    paragraphs.push_back({p->wordWrap, text.substr(skipped)});
  }
  std::size_t firstBodyLink = 0;
  while (firstBodyLink < links.size() && links[firstBodyLink].offset < start)
    ++firstBodyLink;
  links.erase(links.begin(),
              links.begin() + static_cast<std::ptrdiff_t>(firstBodyLink));
  for (THtmlLink& link : links) link.offset -= start;
  appendTopicBody(out, paragraphs, links, decoder_);
}

void TSiteWriter::writeTopicPage(TOrderedWork& work,
                                 std::unique_ptr<THelpTopic> topic,
                                 std::uint32_t page, std::uint32_t previous,
                                 std::uint32_t next) {
  pages_[page].written = true;
  batch_.weight +=
      static_cast<std::size_t>(topicTextLength(*topic)) + pageWeight;
  // The walk prepares the words while a thread builds the pages: each is
  // about half the work.
  THtmlSearchPage search = searchPage(*topic, page);
  batch_.pages.push_back(
      {std::move(topic), page, previous, next, std::move(search), {}});
  if (batch_.weight >= batchWeight) writeBatch(work);
}

void TSiteWriter::writeBatch(TOrderedWork& work) {
  if (batch_.pages.empty()) return;
  auto batch = std::make_shared<TPageBatch>(std::move(batch_));
  batch_ = {};
  const std::size_t weight = batch->weight;
  work.add(
      [this, batch](unsigned thread) {
        // The pages after one that fails are not built, as they would not
        // be one at a time.
        for (TPageTask& task : batch->pages) {
          try {
            buildTopicPage(task, scratch_[thread]);
          } catch (...) {
            task.failure = std::current_exception();
            return;
          }
        }
      },
      // The topics are given back here, where they were read.
      [this, batch] {
        for (TPageTask& task : batch->pages) {
          task.topic.reset();
          if (task.failure) std::rethrow_exception(task.failure);
          folder_.listFile(pages_[task.page].link.file);
          search_.addPage(task.search);
          task.search = {};
        }
      },
      weight);
}

void TSiteWriter::buildTopicPage(TPageTask& task, TPageScratch& scratch) const {
  const TPage& page = pages_[task.page];
  std::vector<THtmlLink> links = linksOf(*task.topic);
  scratch.heading.clear();
  const std::int64_t start =
      appendHeading(scratch.heading, *task.topic, page.titleBytes, links);
  std::string& html = scratch.html;
  html.clear();
  appendTopicPageStart(html, lang_, title_, page.link.title, scratch.heading,
                       linkOf(task.previous), linkOf(task.next));
  appendBody(html, *task.topic, links, start);
  appendTopicPageEnd(html);
  folder_.createFile(page.link.file, withLiveScript(html));
  // A large topic's room is not kept for the next pages, which are small.
  if (html.capacity() > largePage) scratch = {};
}

THtmlSearchPage TSiteWriter::searchPage(const THelpTopic& topic,
                                        std::uint32_t page) {
  TSearchScratch& scratch = searchScratch_;
  std::size_t lines = 0;
  searchLines(topic, scratch.lines, lines);
  THtmlSearchPage search = THtmlSearchIndex::preparePage(
      pages_[page].link.file, pages_[page].link.title,
      std::span<const std::string>(scratch.lines).first(lines), scratch.words);
  if (topicTextLength(topic) > static_cast<std::int64_t>(largePage))
    scratch = {};
  return search;
}

void TSiteWriter::searchLines(const THelpTopic& topic,
                              std::vector<std::string>& lines,
                              std::size_t& count) const {
  // Which bytes references cover: their bound blanks are blanks.
  std::vector<std::pair<std::int64_t, std::int64_t>> covered;
  const std::vector<std::int64_t> positions = linkPositions(topic);
  for (std::size_t i = 0; i < positions.size(); ++i)
    covered.emplace_back(positions[i] - 1,
                         positions[i] - 1 + topic.links[i].span);
  std::sort(covered.begin(), covered.end());
  count = 0;
  const auto nextLine = [&]() -> std::string& {
    if (count == lines.size()) lines.emplace_back();
    std::string& line = lines[count++];
    line.clear();
    return line;
  };
  std::string* line = &nextLine();
  std::int64_t base = 0;
  std::size_t next = 0;
  for (const THelpParagraph* p = topic.firstPara; p != nullptr;
       p = p->nextPara) {
    const std::string_view text = p->text();
    for (std::size_t at = 0; at < text.size();) {
      const std::int64_t position = base + static_cast<std::int64_t>(at);
      while (next < covered.size() && covered[next].second <= position) ++next;
      const bool inside =
          next < covered.size() && covered[next].first <= position;
      if (text[at] == '\n') {
        if (!line->empty()) line = &nextLine();
        ++at;
        continue;
      }
      // Printable ASCII reads the same in every encoding and goes as it is,
      // up to the next reference.
      const std::int64_t reference =
          next < covered.size() ? covered[next].first - base
                                : static_cast<std::int64_t>(text.size());
      const auto stop = static_cast<std::size_t>(std::clamp<std::int64_t>(
          reference, 0, static_cast<std::int64_t>(text.size())));
      std::size_t plain = at;
      while (!inside && plain < stop && text[plain] >= ' ' &&
             text[plain] < 0x7F)
        ++plain;
      if (plain > at) {
        line->append(text.substr(at, plain - at));
        at = plain;
        continue;
      }
      TTextDecoder::appendUtf8(
          TTextDecoder::shown(decoder_.next(text, at, inside)), *line);
    }
    base += static_cast<std::int64_t>(text.size());
  }
  if (line->empty()) --count;
}

void TSiteWriter::writeSearchPiece(std::string_view piece) {
  if (searchStarted_) return folder_.appendFile("search-index.js", piece);
  folder_.writeFile("search-index.js", piece);
  searchStarted_ = true;
}

// The page is written in pieces as the walk comes to its topics, so that
// it is never held whole.
constexpr std::size_t pieceSize = 1 << 20;

void TSiteWriter::startUnreachedPage() {
  unreachedPage_ = static_cast<std::uint32_t>(pages_.size());
  pages_.push_back(
      {{files_.claimTopicName("unreached"),
        std::to_string(unreached_) + " topics no index entry reaches",
        {}},
       true});
  listed_.clear();
  appendTopicPageStart(listed_, lang_, title_,
                       pages_[unreachedPage_].link.title, {}, {}, {});
  folder_.writeFile(pages_[unreachedPage_].link.file, listed_);
  listed_.clear();
}

void TSiteWriter::listUnreached(const THelpTopic& topic, long ordinal) {
  const std::string name = "topic-" + std::to_string(ordinal);
  listed_ +=
      "<h2 id=\"" + name + "\">Topic " + std::to_string(ordinal) + "</h2>\n";
  std::vector<THtmlLink> links = linksOf(topic);
  appendBody(listed_, topic, links);
  if (listed_.size() < pieceSize) return;
  folder_.appendFile(pages_[unreachedPage_].link.file, listed_);
  listed_.clear();
}

void TSiteWriter::finishUnreachedPage() {
  appendTopicPageEnd(listed_);
  folder_.appendFile(pages_[unreachedPage_].link.file, listed_);
  listed_.clear();
  contents_.push_back(unreachedPage_);
}

void TSiteWriter::writeContents() {
  std::vector<THtmlPageLink> contents;
  contents.reserve(contents_.size());
  for (const std::uint32_t page : contents_)
    contents.push_back(pages_[page].link);
  release(contents_);
  std::stable_sort(names_.begin(), names_.end(),
                   [](const TNameEntry& a, const TNameEntry& b) {
                     return std::pair(lowerCase(a.name->name), a.name->name) <
                            std::pair(lowerCase(b.name->name), b.name->name);
                   });
  std::vector<THtmlPageLink> names;
  names.reserve(names_.size());
  for (const TNameEntry& entry : names_) {
    const THtmlPageLink& page = pages_[entry.page].link;
    std::string name = utf8(entry.name->name);
    std::string detail = page.title == name ? std::string() : page.title;
    names.push_back({page.file, std::move(name), std::move(detail)});
  }
  release(names_);
  release(pages_);
  std::string contentsHtml = contentsPage(lang_, title_, contents, names);
  folder_.writeFile("index.html", withLiveScript(contentsHtml));
  folder_.writeFile("style.css", htmlStylesheet());
  folder_.writeFile("search.js", htmlSearchScript());
  if (!liveStamp_.empty()) {
    folder_.writeFile("live.js", htmlLiveScript());
    folder_.writeFile("reload.js", htmlReloadStamp(liveStamp_));
  }
}

std::string& TSiteWriter::withLiveScript(std::string& page) const {
  if (liveStamp_.empty()) return page;
  const std::size_t end = page.rfind("</body>");
  if (end != std::string::npos)
    page.insert(end, "<script src=\"live.js\"></script>\n");
  return page;
}

std::vector<std::string> TSiteWriter::write() {
  countUnreached();
  numberUnnamedTopics();
  if (listUnreached_) startUnreachedPage();
  // Each page is written once the next record is known, for its link.
  TOrderedWork work(std::min(usableProcessors() - 1, maxPageThreads),
                    pagesInFlight);
  scratch_.resize(std::max(work.threads(), 1U));
  std::unique_ptr<THelpTopic> pending;
  std::uint32_t pendingPage = noPage;
  std::uint32_t previous = noPage;
  long ordinal = 0;
  try {
    reader_.forEachRecord([&](THelpRecord& record) {
      ++ordinal;
      if (!hasPage(record)) {
        listUnreached(*record.topic, ordinal);
        return;
      }
      const std::uint32_t page = pageOf(record, ordinal);
      takeTitle(record, page);
      if (pending) {
        writeTopicPage(work, std::move(pending), pendingPage, previous, page);
        previous = pendingPage;
      }
      pending = std::move(record.topic);
      pendingPage = page;
      contents_.push_back(page);
    });
  } catch (const THelpError&) {
    // The pages before the damage are written first, as they would be one
    // at a time: a failure among them is the one to show.
    writeBatch(work);
    work.finishAll();
    throw;
  }
  if (pending)
    writeTopicPage(work, std::move(pending), pendingPage, previous, noPage);
  writeBatch(work);
  work.finishAll();
  release(scratch_);
  searchScratch_ = {};
  if (listUnreached_) finishUnreachedPage();
  for (const auto& [offset, page] : pageAt_) {
    if (!pages_[page].written)
      throw reader_.error(offset, "an index entry points at no topic record");
  }
  for (const TRedirect& redirect : redirects_)
    folder_.writeFile(redirect.file,
                      redirectPage(lang_, utf8(redirect.name->name),
                                   pages_[redirect.page].link.file));
  // What only the pages needed goes before the contents are made.
  release(pageAt_);
  release(reached_);
  release(pageOfContext_);
  release(redirects_);
  // The words go before the contents are made, so that both are never held.
  search_.finish();
  std::vector<std::string> warnings;
  if (listUnreached_) {
    warnings.push_back(std::to_string(unreached_) +
                       " topics that no index entry reaches are listed on "
                       "one page, " +
                       pages_[unreachedPage_].link.file +
                       ", instead of a page each (more than " +
                       std::to_string(maxUnreachedPages_) + ")");
  }
  writeContents();
  std::string replaced = folder_.commit();
  if (!replaced.empty()) warnings.push_back(std::move(replaced));
  return warnings;
}

}  // namespace

std::vector<std::string> writeHtmlSite(THelpReader& reader,
                                       std::span<const TSymbol> names,
                                       const THelpTitles& titles,
                                       const TTextDecoder& decoder,
                                       const THtmlSiteRequest& request) {
  TSiteWriter writer(reader, names, titles, decoder, request);
  return writer.write();
}
