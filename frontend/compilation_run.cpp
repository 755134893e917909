#include "frontend/compilation_run.h"

#include <cstdio>
#include <memory>
#include <new>

#include "containers/collection_endings.h"
#include "frontend/diagnostics.h"
#include "objstream/file_stream.h"
#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "translate/compile_loop.h"
#include "translate/source_stream.h"

namespace {

// The line being compiled when output is handed to the system; a refused
// write is told with the line it was handed over at.
std::int32_t compiledLine() {
  return lineNumber;
}

// The help file buffer calls this on the first write the system refuses.
void helpFileWriteFailed(std::int32_t counter) {
  TSourcePlace place = placeless();
  place.counter = counter;
  reportErrorAt(place, "File " + helpFileName + " cannot be written.");
}

// Writing the output would empty or garble the file read or written as
// `role`, which the overwrite prompt did not say.
void refuseSharedFile(const std::string& other, const char* role,
                      const std::string& output) {
  if (sameRegularFile(other, output))
    reportError("File " + output + " is also the " + role + ".");
}

// Created or emptied; a FIFO without a reader is refused rather than
// waited for.
std::FILE* createSymbolFile(const std::string& symbolName) {
  TFileOpenRequest request;
  request.write = true;
  request.create = true;
  request.truncate = true;
  const TFileHandle handle = fileHandleOpen(symbolName.c_str(), request);
  std::FILE* symbols =
      handle == invalidFileHandle ? nullptr : fileHandleStream(handle, "wb");
  if (symbols == nullptr)
    reportError("File " + symbolName + " cannot be created.");
  return symbols;
}

// The help file is patched in place and gets its header last, so a file
// that cannot be repositioned (a pipe, a terminal) would only receive a
// damaged copy.
std::unique_ptr<TObjFileStream> createHelpFile(const std::string& helpName) {
  auto help = std::make_unique<TObjFileStream>(
      helpName.c_str(), omOut | omBinary, defaultProtection);
  if (help->failed() || !help->fileBuffer()->seekable())
    reportError("File " + helpName + " cannot be created.");
  TFileBuffer& buffer = *help->fileBuffer();
  buffer.setWriteFailureHandler(helpFileWriteFailed);
  buffer.setWriteMoment(compiledLine);
  // The system writes the help file while the next topics are compiled;
  // without a thread for it the compiler writes it itself.
  buffer.writeInBackground();
  return help;
}

// Closes the symbol file; any write to it that failed, now or earlier, is
// an error, so that no run ends with success and an incomplete file.
void closeSymbolFile(std::FILE* symbols, const std::string& symbolName) {
  const bool failedBefore = std::ferror(symbols) != 0;
  if (std::fclose(symbols) != 0 || failedBefore)
    reportErrorAt(placeless(), "File " + symbolName + " cannot be written.");
}

int compileFiles(const std::string& sourceName, const std::string& helpName,
                 const std::string& symbolName) {
  refuseSharedFiles(sourceName, helpName, symbolName);
  TSourceStream source;
  if (!source.open(sourceName))
    reportError("File " + sourceName + " cannot be read.");
  std::FILE* symbols = createSymbolFile(symbolName);
  // Two names for one file that did not exist meet only once it is there.
  refuseSharedFile(helpName, "help file", symbolName);
  std::unique_ptr<TObjFileStream> help = createHelpFile(helpName);
  compileSource(source, help.release(), symbols);
  closeSymbolFile(symbols, symbolName);
  return 0;
}

}  // namespace

void refuseSharedFiles(const std::string& sourceName,
                       const std::string& helpName,
                       const std::string& symbolName) {
  refuseSharedFile(sourceName, "source", helpName);
  refuseSharedFile(sourceName, "source", symbolName);
  refuseSharedFile(helpName, "help file", symbolName);
}

int runCompilation(const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName) {
  beforeMessage = TFileBuffer::settleAllWrites;
  try {
    return compileFiles(sourceName, helpName, symbolName);
  } catch (const TCollectionError&) {
    // A run that ends on a collection error tells a refused write of the
    // help file instead, as it would have had the write been made when
    // handed over.
    TFileBuffer::settleAllWrites();
    throw;
  } catch (const std::bad_alloc&) {
    reportErrorAt(placeless(), "Out of memory");
  }
}
