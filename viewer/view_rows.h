#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/view_source.h"

// One column of the screen. A character two columns wide fills its first
// cell; the second holds the character 0.
struct TCell {
  char32_t ch = U' ';
  int link = -1;  // index of the cross reference shown here, or -1
};

// One screen line of a laid-out topic.
struct TRow {
  std::vector<TCell> cells;
  int line = 0;                // the display line it belongs to, from 0
  std::int64_t position = -1;  // where it begins in the topic text, or -1
};

// Cuts a laid-out topic into screen lines: a display line holding line feeds
// becomes several, tabs go to the next multiple of 8 and control characters
// show as the replacement character.
std::vector<TRow> screenRows(const TViewTopic& topic, TViewSource& source);
// The same rows as text without cells: each row's characters, as rowText
// gives them, appended to `text`, and where each row begins to `starts`.
void appendRowTexts(const TViewLines& lines, TViewSource& source,
                    std::u32string& text, std::vector<std::size_t>& starts);

// The screen rows of a laid-out topic, as screenRows cuts them, made block
// by block as they are asked for: only the blocks asked for last are kept,
// so that a topic of any size costs its own bytes and the rows near the
// screen, not cells for all its text.
class TTopicRows {
 public:
  // Counts the rows and finds where each reference shows.
  TTopicRows(const TViewTopic& topic, TViewSource& source);

  int count() const;
  // Row r, from 0 and below count(); valid until the next call.
  const TRow& row(int r) const;
  // The row just after the last row of the block that holds row r.
  int blockEnd(int r) const;
  // The first row on which each reference shows a cell, or -1.
  const std::vector<int>& linkRows() const { return linkRows_; }
  // The last row that begins at or before the position in the topic text,
  // or 0 when none does.
  int rowAt(std::int64_t position) const;

 private:
  int blockOf(int row) const;
  int linkRowCount() const { return static_cast<int>(linkRows_.size()); }

  struct TKept {
    int block;
    std::vector<TRow> rows;
  };

  std::shared_ptr<const TViewBlocks> blocks_;
  TViewSource& source_;
  std::vector<int> firstRow_;  // of each block, then the number of rows
  std::vector<int> linkRows_;
  mutable std::vector<TKept> kept_;  // the blocks used last, first
};

// The characters of a row, wide characters once.
std::u32string rowText(const TRow& row);
