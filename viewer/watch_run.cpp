/*
 * Shows a help source in the terminal viewer and compiles it again as it is saved. One session
 * owns the file watch, the current help and the messages of the last compile; the viewer reads
 * through a source object whose contents are swapped beneath it. The first compile has to succeed
 * before browsing begins, since that source has nothing to forward to until then. After that a
 * loop draws, waits for input, and either recompiles, switches between help and message list, or
 * passes the key to the viewer.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpfile/text_decoder.h"
#include "platform/ending_error.h"
#include "platform/file_watch.h"
#include "util/control_escape.h"
#include "viewer/interactive.h"
#include "viewer/interactive_source.h"
#include "viewer/interactive_viewer.h"
#include "viewer/preview_build.h"
#include "viewer/screen_curses.h"
#include "viewer/watch_mode.h"

namespace {

// The help of the last good compile, shown through the viewer's source on a
// help file. The viewer keeps one source, this one, while what it reads
// changes under it.
class TWatchedSource : public TViewSource {
 public:
  explicit TWatchedSource(const TTextDecoder& decoder) : decoder_(decoder) {}

  void replace(std::unique_ptr<TPreviewHelp> help) {
    // The view is built on the reader and symbols of the old help, so it goes before the help it
    // was built on is freed.
    shown_.reset();
    help_ = std::move(help);
    shown_.emplace(help_->reader(), &help_->symbols(), help_->titles(),
                   decoder_);
  }
  // A negative context stands for no number to look up and is refused before the reader is asked.
  bool hasTopic(int context) const {
    return context >= 0 && help_->reader().topicPosition(context) > 0;
  }

  // Like the other forwarding calls, this needs replace() to have run once: shown_ is empty until
  // then.
  TViewTopic layout(const TTopicAddress& address, int width) override {
    return shown_->layout(address, width);
  }
  TTopicAddress firstTopic() override { return shown_->firstTopic(); }
  bool mayHold(const TTopicAddress& address,
               std::u32string_view folded) override {
    return shown_->mayHold(address, folded);
  }
  std::optional<TTopicAddress> nextRecord(
      const TTopicAddress& address) override {
    return shown_->nextRecord(address);
  }
  std::optional<TTopicAddress> previousRecord(
      const TTopicAddress& address) override {
    return shown_->previousRecord(address);
  }
  std::vector<TTopicName> names() override { return shown_->names(); }
  std::optional<int> contextOf(std::string_view name) override {
    return shown_->contextOf(name);
  }
  std::string nameOf(int context) override { return shown_->nameOf(context); }
  std::u32string decode(std::string_view bytes, bool inReference) override {
    return shown_->decode(bytes, inReference);
  }

 private:
  const TTextDecoder& decoder_;
  std::unique_ptr<TPreviewHelp> help_;
  // Declared after help_, so that it is also destroyed before it.
  std::optional<THelpViewSource> shown_;
};

std::u32string decoded(const TTextDecoder& decoder, std::string_view bytes) {
  std::u32string text;
  // The loop has no step of its own: next() moves `at` past the bytes it has decoded.
  for (std::size_t at = 0; at < bytes.size();)
    text.push_back(TTextDecoder::shown(decoder.next(bytes, at)));
  return text;
}

// 1 gives "1 error", 2 gives "2 errors", and 0 takes the plural too.
std::u32string countOf(int count, const char32_t* one, const char32_t* many) {
  std::u32string text;
  for (const char ch : std::to_string(count)) text.push_back(char32_t(ch));
  return text + U" " + (count == 1 ? one : many);
}

// The messages of the last compile, each over as many rows as it takes
// (the rows after its first indented), as many as the screen holds.
TFrame messagePane(const std::vector<std::u32string>& messages, int width,
                   int height) {
  TFrame frame{width, height, {}};
  const auto rowOf = [&](std::u32string_view text, TStyle style) {
    std::vector<TFrameCell> row(static_cast<std::size_t>(width),
                                TFrameCell{U' ', style});
    // Text beyond the width is cut here; a shorter text leaves blanks in the row's style.
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i)
      row[i].ch = text[i];
    return row;
  };
  // The bottom row is kept for the status.
  const auto room = static_cast<std::size_t>(height - 1);
  // At least 4, so that a row indented by 2 still takes characters and the loop below moves on.
  const auto columns = static_cast<std::size_t>(std::max(width, 4));
  std::size_t shown = 0;
  for (; shown < messages.size() && frame.rows.size() < room; ++shown) {
    std::u32string_view rest = messages[shown];
    std::u32string_view indent;
    // The body runs once even for an empty message, which so gets a blank row. At width 10 a
    // message of 25 characters takes rows of 10, 8 and 7 characters, the last two indented.
    do {
      const std::size_t take = std::min(rest.size(), columns - indent.size());
      frame.rows.push_back(
          rowOf(std::u32string(indent) + std::u32string(rest.substr(0, take)),
                TStyle::text));
      rest.remove_prefix(take);
      indent = U"  ";
    } while (!rest.empty() && frame.rows.size() < room);
  }
  while (frame.rows.size() < room)
    frame.rows.push_back(rowOf(U"", TStyle::text));
  std::u32string status = U"Messages of the last compile";
  if (shown < messages.size()) status += U" (more than the screen holds)";
  frame.rows.push_back(rowOf(status + U"; any key goes back", TStyle::status));
  return frame;
}

// Ties the file watch, the compiles and the viewer together for one run; start() must have
// returned true before browse() is called.
class TWatchSession {
 public:
  TWatchSession(const TViewOptions& options, const TTextDecoder& decoder)
      : options_(options), decoder_(decoder), source_(decoder) {}

  // The first compile; false, with its messages on standard error, when
  // there is nothing to show.
  bool start() {
    TPreviewBuild build = compile();
    if (!build.help) {
      for (const std::string& line : build.messages)
        std::fprintf(stderr, "%s\n",
                     escapeControls(line, TStrayC1::escaped).c_str());
      return false;
    }
    source_.replace(std::move(build.help));
    return true;
  }

  // A context number wins over topic names, and of the names just the first is used. An unknown
  // name throws, outside the loop's error handling, so it ends the run.
  TTopicAddress startAddress() {
    if (options_.context >= 0) return {options_.context, -1, false};
    if (!options_.topics.empty()) {
      const std::optional<int> context =
          source_.contextOf(options_.topics.front());
      if (!context)
        throw TUsageError("unknown topic name " + options_.topics.front());
      return {*context, -1, false};
    }
    return source_.firstTopic();
  }

  int browse(bool colour) {
    TFileWatch& watch = watch_;
    TCursesScreen screen(colour);
    // Lets a change of the file interrupt the wait for a key: read() then returns TKey::wake.
    screen.wakeOn(watch.descriptor());
    TViewer viewer(source_, startAddress(), screen.width(), screen.height());
    bool listing = false;
    while (true) {
      screen.draw(listing
                      ? messagePane(messages_, screen.width(), screen.height())
                      : viewer.frame());
      const TInput input = screen.read();
      if (TCursesScreen::endingSignal() != 0) return 0;
      try {
        if (input.key == TKey::wake) {
          // A wake alone is not enough to compile; the watch has to confirm a change. An open
          // message list stays open and shows the new messages at the next draw.
          if (watch.changed()) recompile(viewer);
          continue;
        }
        // The viewer is resized even behind the message list, so that its frame fits when the list
        // closes.
        if (input.key == TKey::resize) viewer.resize(input.column, input.row);
        if (listing) {
          // Any key but a resize closes the list, and the key is used up by that.
          listing = input.key == TKey::resize;
          continue;
        }
        // Outside reading, `d` falls through to the viewer as an ordinary character.
        if (input.key == TKey::character && input.ch == U'd' &&
            viewer.reading()) {
          listing = !messages_.empty();
          if (!listing) viewer.report(U"The last compile gave no message.");
          continue;
        }
        if (!viewer.handle(input)) return viewer.exitStatus();
      } catch (const TEndingError&) {
        // This handler has to stay ahead of the general one, which would turn the error into a
        // status message and carry on.
        throw;  // the program ends on it as specified
      } catch (const std::exception& problem) {
        viewer.report(decoded(decoder_, problem.what()));
      }
    }
  }

 private:
  TPreviewBuild compile() {
    TPreviewBuild build = buildPreview(
        options_.helpFile,
        [this](std::string_view bytes) { return decoder_.length(bytes); });
    // Replaced on every compile, failed or not, so `d` lists the messages of the latest one.
    messages_.clear();
    for (const std::string& line : build.messages)
      messages_.push_back(
          decoded(decoder_, escapeControls(line, TStrayC1::escaped)));
    return build;
  }

  void recompile(TViewer& viewer) {
    watch_.settle();
    TPreviewBuild build = compile();
    // Returning before replace() is what keeps the last good help on the screen.
    if (!build.help) {
      viewer.setNotice(countOf(build.errors, U"error", U"errors") + U" (d)");
      return;
    }
    // Copied while the old help still stands, as the viewer's topic came from it.
    const TTopicAddress shown = viewer.topic().address;
    source_.replace(std::move(build.help));
    // An empty notice clears the count left by an earlier compile.
    viewer.setNotice(build.warnings > 0
                         ? countOf(build.warnings, U"warning", U"warnings") +
                               U" (d)"
                         : U"");
    // Comes after replace(), so both the lookup and the viewer see the new help. A topic that is
    // gone, or had a negative context, gives way to the first one.
    viewer.sourceChanged(source_.hasTopic(shown.context)
                             ? TTopicAddress{shown.context}
                             : source_.firstTopic());
  }

  // Both references must outlive the session; runWatch keeps them in its own scope.
  const TViewOptions& options_;
  const TTextDecoder& decoder_;
  // Watching starts before the first compile, so that no save is missed.
  TFileWatch watch_{options_.helpFile};
  TWatchedSource source_;
  std::vector<std::u32string> messages_;
};

}  // namespace

int runWatch(const TViewOptions& options) {
  const TTextDecoder decoder = decoderFor(options.encoding);
  TWatchSession session(options, decoder);
  // The first compile runs before the terminal is taken over, so its messages print as ordinary
  // lines.
  if (!session.start()) return 1;
  return runOnTerminal(options,
                       [&](bool colour) { return session.browse(colour); });
}
