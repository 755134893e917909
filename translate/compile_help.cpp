#include "translate/compile_help.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "objstream/file_stream.h"
#include "platform/ending_error.h"
#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"
#include "translate/compilation.h"
#include "translate/compile_loop.h"
#include "translate/helper_threads.h"
#include "translate/source_stream.h"

namespace {

// Writing the output would empty or garble the file read or written as
// `role`, which the overwrite prompt did not say.
void refuseSharedFile(const std::string& other, const char* role,
                      const std::string& output) {
  if (sameRegularFile(other, output))
    reportError("File " + output + " is also the " + role + ".");
}

// A file in memory that stays readable once the stream written to it has
// closed its handle.
class TMemoryFile {
 public:
  TMemoryFile() : handle(fileHandleInMemory()) {}
  ~TMemoryFile() {
    if (handle != invalidFileHandle) fileHandleClose(handle);
  }
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  // A handle for the writer, closed with it.
  TFileHandle writerHandle() const {
    return handle == invalidFileHandle ? invalidFileHandle
                                       : fileHandleDuplicate(handle);
  }
  std::string contents() const {
    std::string bytes;
    if (fileHandleSeek(handle, 0, TFileOrigin::begin) != 0) return bytes;
    char block[16384];
    for (std::int64_t got = 0;
         (got = fileHandleRead(handle, block, sizeof block)) > 0;)
      bytes.append(block, static_cast<std::size_t>(got));
    return bytes;
  }

 private:
  TFileHandle handle;
};

// The outputs of one compile, closed as a program that ends leaves them.
// Files are written beside their targets and take their places only once
// the compile is complete (see TStagedFile); whatever ends it before that
// removes them and leaves the targets as they were.
struct TOutputs {
  std::unique_ptr<TMemoryFile> helpMemory;
  std::unique_ptr<TMemoryFile> symbolMemory;
  std::unique_ptr<TStagedFile> helpStaged;
  std::unique_ptr<TStagedFile> symbolStaged;
  std::FILE* symbols = nullptr;

  TOutputs() = default;
  TOutputs(const TOutputs&) = delete;
  TOutputs& operator=(const TOutputs&) = delete;
  ~TOutputs() { closeSymbols(); }
  // As the end of a program closes it: what it holds is written.
  void closeSymbols() {
    if (symbols != nullptr) std::fclose(symbols);
    symbols = nullptr;
  }
};

// Whether the output is emptied as it is opened: a target written in place
// is, a file beside its target was made empty for this run already. Emptying
// that once more would have ext4 take it for a file being rewritten and
// write all of it to the disk when it is closed, which held up the end of a
// large compile by several milliseconds.
bool emptiedOnOpen(const TStagedFile& file) {
  return file.inPlace();
}

// Created or emptied; a FIFO without a reader is refused rather than
// waited for.
std::FILE* createSymbolFile(const TCompileRequest& request, TOutputs& outputs) {
  TFileHandle handle = invalidFileHandle;
  if (request.symbolFileInMemory) {
    outputs.symbolMemory = std::make_unique<TMemoryFile>();
    handle = outputs.symbolMemory->writerHandle();
  } else {
    outputs.symbolStaged =
        std::make_unique<TStagedFile>(request.symbolFileName);
    TFileOpenRequest open;
    open.write = true;
    open.create = true;
    open.truncate = emptiedOnOpen(*outputs.symbolStaged);
    handle = fileHandleOpen(outputs.symbolStaged->writePath().c_str(), open);
  }
  const int reason = errno;
  std::FILE* symbols =
      handle == invalidFileHandle ? nullptr : fileHandleStream(handle, "wb");
  if (symbols == nullptr)
    reportFileError(request.symbolFileName, "cannot be created", reason);
  return symbols;
}

// The help file is patched in place and gets its header last, so a file
// that cannot be repositioned (a pipe, a terminal) would only receive a
// damaged copy.
std::unique_ptr<TObjFileStream> createHelpFile(const TCompileRequest& request,
                                               std::int64_t sourceSize,
                                               TOutputs& outputs) {
  std::unique_ptr<TObjFileStream> help;
  if (request.helpFileInMemory) {
    outputs.helpMemory = std::make_unique<TMemoryFile>();
    help = std::make_unique<TObjFileStream>(outputs.helpMemory->writerHandle());
  } else {
    outputs.helpStaged = std::make_unique<TStagedFile>(request.helpFileName);
    help = std::make_unique<TObjFileStream>(
        outputs.helpStaged->writePath().c_str(),
        omOut | omBinary | (emptiedOnOpen(*outputs.helpStaged) ? 0 : omAtEnd),
        defaultProtection);
  }
  const int reason = errno;
  if (help->failed())
    reportFileError(request.helpFileName, "cannot be created", reason);
  if (!help->fileBuffer()->seekable())
    reportFileError(request.helpFileName, "cannot be created", ESPIPE);
  TFileBuffer& buffer = *help->fileBuffer();
  buffer.setWriteFailureHandler(
      [](std::int32_t counter) { thisCompilation().helpFileRefused(counter); });
  // A refused write is told with the line it was handed over at.
  buffer.setWriteMoment([] { return lineNumber; });
  // The system writes the help file while the next topics are compiled;
  // without a thread for it the compiler writes it itself.
  if (helperThreadsPay(sourceSize)) buffer.writeInBackground();
  return help;
}

// Closes the symbol file; any write to it that failed, now or earlier, is
// an error, so that no run ends with success and an incomplete file.
void closeSymbolFile(TOutputs& outputs, const std::string& symbolName) {
  const bool failedBefore = std::ferror(outputs.symbols) != 0;
  const bool closed = std::fclose(outputs.symbols) == 0;
  outputs.symbols = nullptr;
  if (!closed || failedBefore)
    reportErrorAt(placeless(), "File " + symbolName + " cannot be written.");
}

// The complete outputs take their targets' places.
void commitOutputs(TOutputs& outputs, const TCompileRequest& request) {
  std::vector<TStagedFile*> staged;
  if (outputs.helpStaged) staged.push_back(outputs.helpStaged.get());
  if (outputs.symbolStaged) staged.push_back(outputs.symbolStaged.get());
  const TStagedFile* failed = commitStagedFiles(staged);
  if (failed == nullptr) return;
  const std::string& name = failed == outputs.helpStaged.get()
                                ? request.helpFileName
                                : request.symbolFileName;
  reportErrorAt(placeless(), "File " + name + " cannot be written.");
}

// The name of a file the request reads or writes, empty for memory: no
// file to share.
const std::string& fileName(const std::string& name, bool inMemory) {
  static const std::string none;
  return inMemory ? none : name;
}

void compileInto(const TCompileRequest& request, TOutputs& outputs) {
  const std::string& sourceFile =
      fileName(request.sourceName, request.sourceBytes.has_value());
  const std::string& helpFile =
      fileName(request.helpFileName, request.helpFileInMemory);
  const std::string& symbolFile =
      fileName(request.symbolFileName, request.symbolFileInMemory);
  refuseSharedFiles(sourceFile, helpFile, symbolFile);
  std::unique_ptr<TSourceStream> source =
      request.sourceBytes
          ? std::make_unique<TSourceStream>(*request.sourceBytes)
          : std::make_unique<TSourceStream>();
  if (!request.sourceBytes && !source->open(request.sourceName))
    reportFileError(request.sourceName, "cannot be read", errno);
  outputs.symbols = createSymbolFile(request, outputs);
  // Two names for one file that did not exist meet only once it is there.
  refuseSharedFile(helpFile, "help file", symbolFile);
  std::unique_ptr<TObjFileStream> help =
      createHelpFile(request, source->size(), outputs);
  if (outputs.helpStaged && outputs.symbolStaged &&
      outputs.helpStaged->destination() == outputs.symbolStaged->destination())
    reportError("File " + symbolFile + " is also the help file.");
  compileSource(*source, help.release(), outputs.symbols);
  closeSymbolFile(outputs, request.symbolFileName);
  commitOutputs(outputs, request);
}

}  // namespace

TCompileResult compileHelp(const TCompileRequest& request) {
  TCompileResult result;
  TCompilation compilation({request.helpFileName, request.symbolFileName,
                            request.symbolForm, request.diagnosticsForm,
                            request.onDiagnostic, request.keepNamesToTheEnd,
                            request.check, request.errorLimit});
  {
    TOutputs outputs;
    try {
      try {
        compileInto(request, outputs);
      } catch (const std::bad_alloc&) {
        reportErrorAt(placeless(), "Out of memory");
      }
    } catch (const TCompileStop& stop) {
      result.status = stop.status;
      compilation.report(stop.message);
    } catch (const TErrorLimitReached&) {
      result.stoppedAtErrorLimit = true;
    } catch (const TEndingError& ending) {
      result.status = ending.status();
      result.ending = std::current_exception();
    }
    outputs.closeSymbols();
    // As files, a failed compile's outputs are not delivered.
    if (result.status == 0 && outputs.helpMemory)
      result.helpFile = outputs.helpMemory->contents();
    if (result.status == 0 && outputs.symbolMemory)
      result.symbolFile = outputs.symbolMemory->contents();
  }
  if (result.status == 0 && compilation.errors > 0) result.status = errorStatus;
  result.errors = compilation.errors;
  result.warnings = compilation.warnings;
  result.diagnostics = std::move(compilation.diagnostics);
  return result;
}

TCompileResult checkHelp(TCompileRequest request) {
  request.check = true;
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  // The messages of the end of the compile (unresolved names) go where
  // their places are; those without a place (the source unreadable) first.
  const auto take = std::move(request.onDiagnostic);
  request.onDiagnostic = nullptr;
  TCompileResult result = compileHelp(request);
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [](const TDiagnostic& a, const TDiagnostic& b) {
                     return a.place.line < b.place.line;
                   });
  if (take)
    for (const TDiagnostic& message : result.diagnostics) take(message);
  return result;
}

void refuseSharedFiles(const std::string& sourceName,
                       const std::string& helpName,
                       const std::string& symbolName) {
  refuseSharedFile(sourceName, "source", helpName);
  refuseSharedFile(sourceName, "source", symbolName);
  refuseSharedFile(helpName, "help file", symbolName);
}
