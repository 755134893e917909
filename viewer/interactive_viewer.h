#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/view_keys.h"
#include "viewer/view_rows.h"
#include "viewer/view_source.h"

// How a screen cell is drawn.
enum class TStyle : unsigned char {
  text,
  link,      // a cross reference
  selected,  // the selected cross reference
  match,     // the text the last search found
  status,    // the status line
  chosen,    // the chosen entry of a list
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

  // For tests and the status line.
  const TViewTopic& topic() const { return topic_; }
  int topRow() const { return top_; }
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
  void goTo(const TTopicAddress& address);
  void follow(int link);
  void back();

  int page() const;
  int rowCount() const { return rows_ ? rows_->count() : 0; }
  int maxTop() const;
  bool linkVisible(int link) const;
  void scrollTo(int top);
  void showRow(int row);
  void cycleLinks(bool forward);

  void handleReading(const TInput& input);
  void handlePrompt(const TInput& input);
  void handleIndex(const TInput& input);
  void runPrompt();
  void search(bool again);
  void openIndex();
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
  std::optional<TMatch> match_;

  TMode mode_ = TMode::reading;
  std::u32string typed_;  // the text of the open prompt
  std::u32string lastSearch_;
  std::u32string message_;  // shown in the status line until the next key
  std::vector<TTopicName> names_;
  int indexCursor_ = 0;
  int indexTop_ = 0;
  bool done_ = false;
  int exitStatus_ = 0;
};
