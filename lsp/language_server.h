#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/compiled_help.h"
#include "lsp/lsp_document.h"
#include "lsp/protocol.h"
#include "translate/symbol_writer.h"

// The language server for help sources: takes the protocol's messages one
// at a time and sends its answers, and publishes diagnostics once a
// document has rested for the debounce delay.
class TLanguageServer {
 public:
  using TClock = std::chrono::steady_clock;
  using TSend = std::function<void(const json&)>;

  // How long a document rests before it is compiled for its diagnostics.
  static constexpr std::chrono::milliseconds debounce{100};

  explicit TLanguageServer(TSend send);
  ~TLanguageServer();

  // One message's body as the stream carried it.
  void receive(std::string_view body);
  void handle(const json& message);
  // Answers a header block that gives no message.
  void malformed(const std::string& problem);
  // Answers a request that is dropped with the protocol's error.
  void cancelled(const json& id);

  // When diagnostics are next due, if any are waiting.
  std::optional<TClock::time_point> nextDue() const;
  // Publishes the diagnostics due by the time.
  void publishDue(TClock::time_point now);

  // After "exit": the process ends with the status.
  bool exited() const { return exited_; }
  int exitStatus() const { return shutdown_ ? 0 : 1; }

 private:
  struct TOpenDocument {
    std::unique_ptr<TLspDocument> document;
    std::unique_ptr<TCompiledHelp> help;  // of the last good compile
    std::optional<TClock::time_point> due;
    // What the last check suggests for references it found unresolved.
    std::map<TBytePlace, std::string> suggestions;
  };

  json request(const std::string& method, const json& params);
  void notification(const std::string& method, const json& params);
  json initialize(const json& params);
  void configure(const json& settings);
  TOpenDocument& open(const json& params);
  TOpenDocument* find(const json& params);
  // Compiles the document and publishes its diagnostics.
  void publish(TOpenDocument& open);
  TCompiledHelp* compiled(TOpenDocument& open);
  // Keeps the help file of a compile that succeeded.
  void keepHelp(TOpenDocument& open, const std::string& helpFile);
  void rebuildAll();

  TSend send_;
  std::map<std::string, TOpenDocument> documents_;
  std::unique_ptr<TSourceEncoding> encoding_;
  TSymbolStyle form_ = TSymbolStyle::constList;
  TPositionUnit unit_ = TPositionUnit::utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};
