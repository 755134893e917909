#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translate/diagnostics.h"
#include "translate/symbol_writer.h"

// One compile of a help source, as the program runs it or as an editor, a
// build tool or a test may: from a file or from bytes in memory, into files
// or into memory.
struct TCompileRequest {
  // The source file; with sourceBytes, only the name the source goes by.
  std::string sourceName;
  // The source itself, when it is not to be read from a file. The bytes
  // must outlive the call.
  std::optional<std::string_view> sourceBytes;
  // The outputs. Their names show in the messages (and the symbol file's
  // in the include guard of the c form) also when they go to memory.
  std::string helpFileName;
  std::string symbolFileName;
  bool helpFileInMemory = false;
  bool symbolFileInMemory = false;
  TSymbolStyle symbolForm = TSymbolStyle::constList;
  // The gnu form also keeps the places that notes point at.
  TDiagnosticsForm diagnosticsForm = TDiagnosticsForm::classic;
  // Gets each message as soon as it is made, a program's way of printing
  // them as it goes; without it they come in the result.
  std::function<void(const TDiagnostic&)> onDiagnostic;
  // For a program that ends right after the compile: the names are left
  // for the end of the process to free, at once (the next compile on this
  // thread would lose them).
  bool keepNamesToTheEnd = false;
  // A check (see checkHelp): every problem, nothing written.
  bool check = false;
  // The errors after which a check stops; 0 for no limit.
  int errorLimit = 100;
};

struct TCompileResult {
  // 0 for a complete compile, else the exit status of the program: 1 for
  // an error, 3 for a damaged stream, 211 for a collection error.
  int status = 0;
  // The messages in the order made, an error last (unless onDiagnostic
  // took them).
  std::vector<TDiagnostic> diagnostics;
  // The outputs that went to memory, as the files would hold them; empty
  // after an error, as a failed compile delivers no file.
  std::string helpFile;
  std::string symbolFile;
  // For status 3 and 211: the ending error of the libraries (see
  // platform/ending_error.h), on which a program ends as it says.
  std::exception_ptr ending;
  // The messages of each severity, and whether a check stopped at its
  // error limit.
  int errors = 0;
  int warnings = 0;
  bool stoppedAtErrorLimit = false;
};

// Compiles the source into the outputs. Nothing of one compile stays for
// the next; compiles may run on several threads at once, each on its own
// outputs. Outputs that are the source or each other, which writing would
// garble, are refused (files that do not exist yet cannot be told apart).
TCompileResult compileHelp(const TCompileRequest& request);

// Checks the source: compiles it as compileHelp does, into memory and
// without writing any file, but goes on after an error from the next point
// where a fresh start is sound (the next topic header; the rest of the line
// after a reference without its closing brace) and gives every message in
// source order, each with its notes, until the error limit. An error that
// leaves the rest meaningless (the source unreadable, a limit of the format)
// ends the check. Its first error is the compile's error; the messages
// before it are the compile's. The status is 1 when any error was found.
TCompileResult checkHelp(TCompileRequest request);

// Refuses, as an error, outputs that are the source or each other (another
// spelling, a link). Outside a compile, the TCompileStop comes to the caller.
void refuseSharedFiles(const std::string& sourceName,
                       const std::string& helpName,
                       const std::string& symbolName);
