#pragma once

#include <functional>
#include <string_view>

#include "lsp/message_framing.h"

// Runs the language server on a byte stream until "exit" or the stream's
// end: a thread of its own reads the messages as they come, so that the
// server sees every message waiting before it answers a request (a
// cancellation among them drops the request) and knows when the client
// rests (diagnostics wait for that). Gives the process's exit status.
int runLanguageServer(TMessageReader::TRead read,
                      const std::function<void(std::string_view)>& write);
