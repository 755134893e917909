#pragma once

#include "translate/compilation.h"
#include "translate/diagnostics.h"
#include "translate/source_stream.h"
#include "translate/wraparound_arithmetic.h"

// The line that stands for the end of the source: the single character 26.
inline constexpr char endMark = 26;

// The current line, zero-terminated, at most 255 characters, without its
// line end. Every read overwrites it.
extern thread_local constinit char lineBuffer[256];

// True when the line in lineBuffer was given back and is delivered again by
// the next read.
extern thread_local constinit bool linePending;

// Fills lineBuffer with the next line of the source (or the line given back,
// or the end mark once the source is at its end), counts it in lineNumber,
// notes its place in sourceLine and sourceColumn and returns lineBuffer.
// A line holding a NUL byte is an error; a physical line of 255 characters
// or more, which comes in pieces, gets a warning. A last line without a line
// end that was given back is still delivered before the end mark.
char* nextSourceLine(TSourceStream& source);

// The text of the line the next nextSourceLine would read, when no line was
// given back and the line lies whole in the source's block with its line
// end (TSourceStream::peekWholeLine); false otherwise. Nothing is read.
// Such a line holds no NUL byte and needs no warning.
inline bool peekWholeLine(TSourceStream& source, TWholeLine& line) {
  return !linePending && source.peekWholeLine(sizeof lineBuffer - 1, line);
}

// peekWholeLine, copying the text to `out` as it goes
// (TSourceStream::peekWholeLineInto): `out` has room for 255 +
// lineFeedCopySlack bytes.
inline bool peekWholeLineInto(TSourceStream& source, char* out,
                              TWholeLine& line) {
  return !linePending &&
         source.peekWholeLineInto(sizeof lineBuffer - 1, out, line);
}

// Takes the lines that follow as takeWholeLine takes them, one after the
// other (TSourceStream::takeWholeLinesInto, where taker.take gets the line
// alone); none when a line was given back. A line with a "{" is counted and
// placed before take sees it, for the messages about its links, and placed
// back when take refuses it; the others are counted once the run is over.
// Returns whether any line was taken.
template <class Taker>
bool takeWholeLinesInto(TSourceStream& source, Taker& taker) {
  if (linePending) return false;
  TCompilation& compilation = thisCompilation();
  struct TPlacing {
    TSourceStream& source;
    Taker& taker;
    TCompilation& compilation;
    std::int32_t counted;  // lineNumber before the run
    char* place() { return taker.place(); }
    bool take(const TWholeLine& line, std::int32_t before) {
      if (line.holdsBrace) {
        lineNumber = wrappingAdd(counted, before + 1);
        compilation.sourceLine = source.lineInRun(before);
        compilation.sourceColumn = source.columnInRun(before);
      }
      return taker.take(line);
    }
  } placing{source, taker, compilation, lineNumber};
  const std::int32_t line = compilation.sourceLine;
  const std::int32_t column = compilation.sourceColumn;
  const std::int32_t taken =
      source.takeWholeLinesInto(sizeof lineBuffer - 1, placing);
  if (taken == 0) {
    lineNumber = placing.counted;
    compilation.sourceLine = line;
    compilation.sourceColumn = column;
    return false;
  }
  lineNumber = wrappingAdd(placing.counted, taken);
  compilation.sourceLine = source.lineOfPiece();
  compilation.sourceColumn = source.columnOfPiece();
  return true;
}

// Reads the line peekWholeLine gave as nextSourceLine would, counting it and
// noting its place, but leaves its text where it lies instead of putting it
// into lineBuffer: a reader that copies the text on takes it from there.
inline void takeWholeLine(TSourceStream& source) {
  source.takeWholeLine();
  lineNumber = wrappingAdd(lineNumber, 1);
  TCompilation& compilation = thisCompilation();
  compilation.sourceLine = source.lineOfPiece();
  compilation.sourceColumn = source.columnOfPiece();
}

// Makes `text` the line that the next nextSourceLine returns; uncounts it.
void pushBackLine(const char* text);

// Reads past empty lines and gives the first non-empty one back (the end
// mark at the end of the source).
void seekNonEmptyLine(TSourceStream& source);

// True when the source is at its end and no line of it is still waiting to
// be delivered.
bool sourceFinished(const TSourceStream& source);

// True when lineBuffer holds the end mark rather than a line of the source
// (which may itself begin with character 26).
bool holdsEndOfSource();

// The warning for a physical line that the reader has to split.
inline constexpr char longLineWarning[] =
    "Line of 255 characters or more is split";
