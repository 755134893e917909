#include "translate/line_reader.h"

#include <cstring>

#include "translate/diagnostics.h"
#include "translate/wraparound_arithmetic.h"

thread_local constinit char lineBuffer[256];
thread_local constinit bool linePending = false;

namespace {

// A line of the source that has been given back at the very end: the last
// line, without a line end, of a source that is now at its end.
bool sourceLinePending() {
  return linePending && !thisCompilation().holdsEndMark &&
         lineBuffer[0] != '\0';
}

constexpr std::size_t lineLimit = sizeof lineBuffer - 1;

// Counted already, so that a message about the line shows its number.
void readFreshLine(TSourceStream& source) {
  TCompilation& compilation = thisCompilation();
  // Most lines lie whole in the block: they need neither the checks nor the
  // piecing together of readLine.
  TWholeLine whole;
  if (source.peekWholeLine(lineLimit, whole)) {
    std::memcpy(lineBuffer, whole.text.data(), whole.text.size());
    lineBuffer[whole.text.size()] = '\0';
    compilation.holdsEndMark = false;
    source.takeWholeLine();
    compilation.sourceLine = source.lineOfPiece();
    compilation.sourceColumn = source.columnOfPiece();
    return;
  }
  const std::size_t length = source.readLine(lineBuffer, lineLimit);
  lineBuffer[length] = '\0';
  compilation.holdsEndMark = false;
  compilation.sourceLine = source.lineOfPiece();
  compilation.sourceColumn = source.columnOfPiece();
  if (source.pieceHoldsNul()) {
    const auto* nul =
        static_cast<const char*>(std::memchr(lineBuffer, '\0', length));
    reportErrorAt(placeInLine(static_cast<std::int32_t>(nul - lineBuffer)),
                  "Unexpected NUL character");
  }
  // Only the first piece of a long line: one warning per physical line.
  if (length == lineLimit && compilation.sourceColumn == 0)
    reportWarning(longLineWarning);
}

}  // namespace

char* nextSourceLine(TSourceStream& source) {
  if (source.atEnd() && !sourceLinePending()) {
    lineBuffer[0] = endMark;
    lineBuffer[1] = '\0';
    thisCompilation().holdsEndMark = true;
    return lineBuffer;
  }
  const bool wasPending = linePending;
  linePending = false;
  lineNumber = wrappingAdd(lineNumber, 1);
  if (!wasPending) readFreshLine(source);
  return lineBuffer;
}

void pushBackLine(const char* text) {
  if (text != lineBuffer) {
    std::size_t length = std::strlen(text);
    if (length > sizeof lineBuffer - 1) length = sizeof lineBuffer - 1;
    std::memcpy(lineBuffer, text, length);
    lineBuffer[length] = '\0';
  }
  linePending = true;
  lineNumber = wrappingAdd(lineNumber, -1);
}

void seekNonEmptyLine(TSourceStream& source) {
  while (nextSourceLine(source)[0] == '\0') {
  }
  pushBackLine(lineBuffer);
}

bool sourceFinished(const TSourceStream& source) {
  return source.atEnd() && !sourceLinePending();
}

bool holdsEndOfSource() {
  return thisCompilation().holdsEndMark;
}
