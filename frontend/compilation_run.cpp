#include "frontend/compilation_run.h"

#include <cstdio>
#include <memory>
#include <new>

#include "frontend/diagnostics.h"
#include "objstream/tobjstrm.h"
#include "translate/compile_loop.h"
#include "translate/source_stream.h"

namespace {

// The help file buffer calls this on the first write the system refuses.
void helpFileWriteFailed() {
  reportError("File " + helpFileName + " cannot be written.");
}

// Closes the symbol file; any write to it that failed, now or earlier, is
// an error, so that no run ends with success and an incomplete file.
void closeSymbolFile(std::FILE* symbols, const std::string& symbolName) {
  const bool failedBefore = std::ferror(symbols) != 0;
  if (std::fclose(symbols) != 0 || failedBefore)
    reportError("File " + symbolName + " cannot be written.");
}

int compileFiles(const std::string& sourceName, const std::string& helpName,
                 const std::string& symbolName) {
  TSourceStream source;
  if (!source.open(sourceName))
    reportError("File " + sourceName + " cannot be read.");
  std::FILE* symbols = std::fopen(symbolName.c_str(), "wb");
  if (symbols == nullptr)
    reportError("File " + symbolName + " cannot be created.");
  auto help = std::make_unique<TObjFileStream>(
      helpName.c_str(), omOut | omBinary, defaultProtection);
  if (help->failed()) reportError("File " + helpName + " cannot be created.");
  help->fileBuffer()->setWriteFailureHandler(helpFileWriteFailed);
  compileSource(source, help.release(), symbols);
  closeSymbolFile(symbols, symbolName);
  return 0;
}

}  // namespace

int runCompilation(const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName) {
  try {
    return compileFiles(sourceName, helpName, symbolName);
  } catch (const std::bad_alloc&) {
    reportError("Out of memory");
  }
}
