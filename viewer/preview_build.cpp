/*
 * Compiles a help source with both outputs kept in memory, turns the diagnostics into message
 * lines and opens the result for the viewer. buildPreview leaves by one of three ways: an ending
 * caught by the compiler, a nonzero status, or success. Only success sets help, so callers must
 * expect it to be null.
 */
#include "viewer/preview_build.h"

#include <exception>
#include <utility>

#include "platform/file_handle.h"
#include "translate/compile_help.h"

namespace {

std::unique_ptr<THelpReader> readerInMemory(const std::string& name,
                                            const std::string& bytes) {
  const TFileHandle handle = fileHandleInMemory();
  // Writing leaves the position at the end, so it goes back to 0 before the reader gets the
  // handle. When a step fails no reader exists yet, so the handle is closed here.
  if (handle == invalidFileHandle ||
      !fileHandleWrite(handle, bytes.data(), bytes.size()) ||
      fileHandleSeek(handle, 0, TFileOrigin::begin) != 0) {
    if (handle != invalidFileHandle) fileHandleClose(handle);
    throw THelpError(name, -1, "no file in memory for the compiled help");
  }
  return std::make_unique<THelpReader>(name, handle);
}

// The source's name with another extension, for the outputs that only
// stand in messages.
std::string besideSource(const std::string& source, const char* extension) {
  // A dot counts only after the last slash: "a/guide.txt" gives "a/guide.HLP", but "docs.d/guide"
  // keeps its whole name and gives "docs.d/guide.HLP".
  const std::size_t slash = source.find_last_of("/\\");
  const std::size_t dot = source.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? source.substr(0, dot) : source) + extension;
}

// A line of 0 or less means no place is known, giving "guide.txt: " instead of "guide.txt:3:5: ".
std::string placeText(const std::string& source, const TSourcePlace& place) {
  if (place.line <= 0) return source + ": ";
  return source + ":" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ": ";
}

void addMessages(TPreviewBuild& build, const std::string& source,
                 const TCompileResult& result) {
  for (const TDiagnostic& message : result.diagnostics) {
    const bool error = message.severity == TSeverity::error;
    // The conditional yields the counter itself, so the increment reaches build. Notes follow
    // their message and are not counted.
    ++(error ? build.errors : build.warnings);
    build.messages.push_back(placeText(source, message.place) +
                             (error ? "error: " : "warning: ") + message.text);
    for (const TDiagnosticNote& note : message.notes)
      build.messages.push_back(placeText(source, note.place) +
                               "note: " + note.text);
  }
}

}  // namespace

// titles_ takes the reader and the symbols, so both must be declared before it in the class:
// members are built in that order.
TPreviewHelp::TPreviewHelp(const std::string& helpName,
                           const std::string& helpFile,
                           const std::string& symbolName,
                           std::string_view symbolFile, TCharacterCount count)
    : reader_(readerInMemory(helpName, helpFile)),
      symbols_(symbolName, symbolFile),
      titles_(*reader_, &symbols_, std::move(count)) {}

TPreviewBuild buildPreview(const std::string& source, TCharacterCount count) {
  TCompileRequest request;
  request.sourceName = source;
  request.helpFileName = besideSource(source, ".HLP");
  request.symbolFileName = besideSource(source, ".H");
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  request.diagnosticsForm = TDiagnosticsForm::gnu;
  TPreviewBuild build;
  const TCompileResult compiled = compileHelp(request);
  if (compiled.ending) {
    // The libraries' own ending (a collection error, say) ends this compile
    // only: the preview goes on with what it showed.
    ++build.errors;
    // An exception_ptr gives up its text only by being thrown again.
    try {
      std::rethrow_exception(compiled.ending);
    } catch (const std::exception& ending) {
      build.messages.push_back(source + ": error: " + ending.what());
    }
    return build;
  }
  // The messages come from checkHelp alone; adding those of the failed compile would list problems
  // twice.
  if (compiled.status != 0) {
    // Every problem of the source, not only the first that stopped it.
    addMessages(build, source, checkHelp(request));
    return build;
  }
  addMessages(build, source, compiled);
  build.help = std::make_unique<TPreviewHelp>(
      request.helpFileName, compiled.helpFile, request.symbolFileName,
      compiled.symbolFile, std::move(count));
  return build;
}
