/*
 * Holds an open source as the editor's text and as the bytes the compiler reads, and converts
 * places between the two. rebuild() settles which bytes stand for the text, then makes the line
 * starts and the outline from them. line(), toLsp() and fromLsp() rely on those line starts, so
 * after change() a rebuild has to come before places are asked for. applyEdit() works on a UTF-8
 * text alone, without a document.
 */
#include "lsp/lsp_document.h"

#include <utility>

#include "platform/file_handle.h"

namespace {

// The offset at which the line begins in the text; the text's length for
// a line past its end.
std::size_t lineStart(std::string_view text, int line) {
  std::size_t at = 0;
  for (int l = 0; l < line; ++l) {
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) return text.size();
    at = feed + 1;
  }
  return at;
}

// The start may be at most the text's length, which gives an empty line. A carriage return before
// the feed counts as part of the line end.
std::string_view lineAt(std::string_view text, std::size_t start) {
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

const TSourceEncoding& utf8() {
  static const TSourceEncoding encoding;
  return encoding;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> readWhole(const std::string& path) {
  TFileOpenRequest request;
  request.read = true;
  request.regularOnly = true;
  const TFileHandle handle = fileHandleOpen(path.c_str(), request);
  if (handle == invalidFileHandle) return std::nullopt;
  std::string bytes;
  // The limit is 2 GiB, shifted as std::size_t because an int would overflow. The handle is closed
  // before the result is looked at, so a failed read releases it too.
  const bool read = fileHandleReadUpTo(handle, std::size_t{1} << 31, bytes);
  fileHandleClose(handle);
  if (!read) return std::nullopt;
  return bytes;
}

}  // namespace

void applyEdit(std::string& text, TLspPosition start, TLspPosition end,
               std::string_view replacement, TPositionUnit unit) {
  const auto offset = [&](TLspPosition position) {
    const std::size_t begin = lineStart(text, position.line);
    return begin + static_cast<std::size_t>(utf8().columnAt(
                       lineAt(text, begin), position.character, unit));
  };
  std::size_t from = offset(start);
  std::size_t to = offset(end);
  if (to < from) std::swap(from, to);
  text.replace(from, to - from, replacement);
}

std::optional<std::string> pathOfUri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
  uri.remove_prefix(scheme.size());
  // The authority, empty or "localhost" for a local file.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 &&
        hexValue(uri[i + 2]) >= 0) {
      path +=
          static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // A drive letter comes after the path's first slash: file:///C:/help.txt.
  if (path.size() >= 3 && path[2] == ':' &&
      ((path[1] >= 'A' && path[1] <= 'Z') ||
       (path[1] >= 'a' && path[1] <= 'z')))
    path.erase(0, 1);
  return path;
}

TLspDocument::TLspDocument(std::string uri, int version, std::string text)
    : uri_(std::move(uri)), version_(version), text_(std::move(text)) {}

void TLspDocument::change(int version, std::string text) {
  version_ = version;
  text_ = std::move(text);
  // Stays set, so that rebuild() no longer puts the file on disk in the place of a text the user
  // has edited.
  modified_ = true;
}

void TLspDocument::rebuild(const TSourceEncoding& encoding) {
  encoding_ = &encoding;
  warning_.clear();
  textIsBytes_ = encoding.keepsAsItIs(text_);
  if (textIsBytes_) {
    bytes_ = std::string();
  } else if (!encoding.encode(text_, bytes_)) {
    std::optional<std::string> disk;
    if (!modified_)
      if (const auto path = pathOfUri(uri_)) disk = readWhole(*path);
    if (disk && *disk == bytes_) {
      // The text holds U+FFFD of its own.
    } else if (disk) {
      bytes_ = std::move(*disk);
      warning_ =
          "The file is not valid in the source's encoding: it is compiled as "
          "saved on disk";
    } else {
      warning_ =
          "The text holds characters that the source's encoding lacks: they "
          "are compiled as \"?\"";
    }
  }
  lineStarts_.assign(1, 0);
  const std::string& bytes = this->bytes();
  for (std::size_t at = bytes.find('\n'); at != std::string::npos;
       at = bytes.find('\n', at + 1))
    lineStarts_.push_back(at + 1);
  outline_ = outlineSource(bytes);
}

std::string_view TLspDocument::line(int line) const {
  if (line < 0 || line >= lineCount()) return {};
  return lineAt(bytes(), lineStarts_[static_cast<std::size_t>(line)]);
}

// Byte column 8 of "é😀 {A}" becomes 5 in UTF-16. Until an encoding is set, UTF-8 is used for the
// count.
TLspPosition TLspDocument::toLsp(TBytePlace place) const {
  const TSourceEncoding& encoding = encoding_ ? *encoding_ : utf8();
  return {place.line,
          encoding.unitsBefore(line(place.line), place.column, unit_)};
}

TBytePlace TLspDocument::fromLsp(TLspPosition position) const {
  const TSourceEncoding& encoding = encoding_ ? *encoding_ : utf8();
  return {position.line,
          encoding.columnAt(line(position.line), position.character, unit_)};
}
