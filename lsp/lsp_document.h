#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/source_encoding.h"
#include "lsp/source_outline.h"

// A place in the source's bytes: a physical line from 0 and a byte column.
struct TBytePlace {
  int line = 0;
  int column = 0;
  auto operator<=>(const TBytePlace&) const = default;
};

struct TByteRange {
  TBytePlace start;
  TBytePlace end;
};

// A position as the client counts it.
struct TLspPosition {
  int line = 0;
  int character = 0;
};

// Changes the editor's text by one edit of the protocol: the range, in the
// client's units, is replaced by the new text.
void applyEdit(std::string& text, TLspPosition start, TLspPosition end,
               std::string_view replacement, TPositionUnit unit);

// One open source: the editor's text, the bytes it compiles to and their
// outline, and the counting of places between the two.
class TLspDocument {
 public:
  TLspDocument(std::string uri, int version, std::string text);

  const std::string& uri() const { return uri_; }
  int version() const { return version_; }
  const std::string& text() const { return text_; }
  // What the compiler reads and the outline is of.
  const std::string& bytes() const { return textIsBytes_ ? text_ : bytes_; }
  const TSourceOutline& outline() const { return outline_; }
  // Set when the bytes are not the editor's text in the encoding: a file
  // the encoding cannot read, compiled from disk, or a text with
  // characters the encoding lacks.
  const std::string& encodingWarning() const { return warning_; }

  // A new text from the editor.
  void change(int version, std::string text);
  // Encodes the text and builds its outline anew.
  void rebuild(const TSourceEncoding& encoding);

  int lineCount() const { return static_cast<int>(lineStarts_.size()); }
  // The bytes of the line, without its line end.
  std::string_view line(int line) const;

  TLspPosition toLsp(TBytePlace place) const;
  TBytePlace fromLsp(TLspPosition position) const;

  void setUnit(TPositionUnit unit) { unit_ = unit; }
  void setEncoding(const TSourceEncoding* encoding) { encoding_ = encoding; }

 private:
  std::string uri_;
  int version_ = 0;
  std::string text_;
  bool modified_ = false;
  // For a text that is its own bytes (UTF-8), they are not kept twice.
  bool textIsBytes_ = false;
  std::string bytes_;
  std::string warning_;
  std::vector<std::size_t> lineStarts_;
  TSourceOutline outline_;
  TPositionUnit unit_ = TPositionUnit::utf16;
  const TSourceEncoding* encoding_ = nullptr;
};

// The path of a file: URI, or none for another scheme.
std::optional<std::string> pathOfUri(std::string_view uri);
