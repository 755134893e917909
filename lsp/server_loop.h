#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"

// Runs the language server on a byte stream until "exit" or the stream's
// end: a thread of its own reads the messages as they come, so that the
// server sees every message waiting before it answers a request (a
// cancellation among them drops the request) and knows when the client
// rests (diagnostics wait for that). Gives the process's exit status.
int runLanguageServer(TMessageReader::TRead read,
                      const std::function<void(std::string_view)>& write);

// A message as it came from the stream, or what was wrong with its header.
struct TArrival {
  TMessageReader::TStatus status = TMessageReader::TStatus::message;
  std::string text;  // the body, or the problem
};

// Answers the messages that came together, in order; a request that a
// "$/cancelRequest" among them names gets the cancellation's error.
void handleBatch(TLanguageServer& server, const std::vector<TArrival>& batch);
