#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/view_keys.h"
#include "viewer/view_rows.h"
#include "viewer/view_source.h"

// The smallest window the viewer draws in; below it, it shows a notice.
inline constexpr int minimumWidth = 20;
inline constexpr int minimumHeight = 5;

// How a screen cell is drawn.
enum class TStyle : unsigned char {
  text,
  link,        // a cross reference
  selected,    // the selected cross reference
  match,       // the text the last search found
  otherMatch,  // more text of the topic that it matches
  status,      // the status line
  chosen,      // the chosen entry of a list
};

struct TFrameCell {
  char32_t ch = U' ';  // 0 in the second column of a wide character
  TStyle style = TStyle::text;
};

// The whole screen: `height` rows of `width` cells, the status line last.
struct TFrame {
  int width = 0;
  int height = 0;
  std::vector<std::vector<TFrameCell>> rows;
};

// The interactive viewer without its terminal: it takes keys, keeps the
// topic shown, the history and the selection, and says what the screen
// shows. The terminal layer feeds it and draws its frames.
class TViewer {
 public:
  // Opens the topic at the address in a window of the given size.
  TViewer(TViewSource& source, const TTopicAddress& start, int width,
          int height);

  // Lays the topic out again for a new window size.
  void resize(int width, int height);
  // Acts on one key; false once the viewer has been left.
  bool handle(const TInput& input);
  // The exit status the program ends with once the viewer has been left.
  int exitStatus() const { return exitStatus_; }
  // What the screen shows now.
  TFrame frame() const;
  // Shows a problem in the status line until the next key.
  void report(std::u32string message) { message_ = std::move(message); }
  // Shows a note in the status line, before the topic, until it is set
  // again (empty for none).
  void setNotice(std::u32string notice) { notice_ = std::move(notice); }
  // Takes the source as changed under the viewer (a recompile): opens the
  // topic at the address again, where the reader was in it when it is the
  // same topic. The history keeps the places it can find again.
  void sourceChanged(const TTopicAddress& address);
  // Whether keys go to the text rather than a prompt or a list.
  bool reading() const { return mode_ == TMode::reading; }

  // For tests and the status line.
  const TViewTopic& topic() const { return topic_; }
  int topRow() const { return top_; }
  int leftColumn() const { return left_; }
  int selectedLink() const { return selected_; }

 private:
  enum class TMode { reading, search, goTo, index, keys };

  // A topic and where the reader was in it.
  struct TPlace {
    TTopicAddress address;
    int top = 0;
    int selected = -1;
  };

  // Where a search found its text.
  struct TMatch {
    int row = 0;
    int column = 0;  // first cell
    int length = 0;  // in cells
  };

  void open(const TPlace& place);
  void show(const TPlace& place);
  void openRecord(const std::optional<TTopicAddress>& record,
                  std::u32string_view none);
  void openContents();
  void goTo(const TTopicAddress& address);
  void follow(int link);
  void back();

  int page() const;
  int rowCount() const { return rows_ ? rows_->count() : 0; }
  int maxTop() const;
  bool linkVisible(int link) const;
  void scrollTo(int top);
  void scrollSideways(int left);
  int widestRow() const;
  void showRow(int row);
  void cycleLinks(bool forward);

  void handleReading(const TInput& input);
  void handlePrompt(const TInput& input);
  void handleIndex(const TInput& input);
  void runPrompt();
  void startSearch(bool forward);
  void search(bool forward);
  bool findHere(bool forward, int row, int column);
  void showMatches();
  void recallSearch(int step);
  void complete();
  void loadNames();
  std::optional<int> contextOfTitle(std::u32string_view title) const;
  void openIndex();
  void filterIndex(std::u32string filter);
  void moveIndexCursor(int to);

  void drawTopic(TFrame& frame) const;
  void drawIndex(TFrame& frame) const;
  std::u32string indexLabel(int entry) const;
  void drawKeys(TFrame& frame) const;
  void drawStatus(TFrame& frame) const;
  std::u32string statusTopic() const;

  TViewSource& source_;
  int width_;
  int height_;
  TViewTopic topic_;
  std::optional<TTopicRows> rows_;
  std::vector<int> linkRow_;  // first row of each cross reference
  int top_ = 0;
  int selected_ = -1;
  std::vector<TPlace> history_;
  int left_ = 0;  // the first column shown
  std::optional<TMatch> match_;
  std::vector<TMatch> matches_;  // every match of the last search on screen

  TMode mode_ = TMode::reading;
  std::u32string typed_;  // the text of the open prompt
  std::u32string lastSearch_;
  bool searchForward_ = true;  // the direction of / or \, which n keeps
  std::vector<std::u32string> searches_;  // earlier patterns, oldest first
  std::size_t recalled_ = 0;  // the pattern Up and Down show in the prompt
  std::u32string message_;    // shown in the status line until the next key
  std::u32string notice_;     // shown in the status line until set again
  std::vector<TTopicName> names_;
  bool namesLoaded_ = false;
  std::vector<int> shown_;  // the entries of names_ that the filter lets by
  int indexCursor_ = 0;
  int indexTop_ = 0;
  bool done_ = false;
  int exitStatus_ = 0;
};
