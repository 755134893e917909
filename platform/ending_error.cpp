/*
 * Stores how a program is to end and carries it out, writing the report before either way of
 * ending, as neither comes back to do it.
 */
#include "platform/ending_error.h"

#include <cstdio>
#include <utility>

#include "platform/process.h"

TEndingError::TEndingError(int status, bool endsAtOnce, std::string report,
                           std::string what)
    : exitStatus(status),
      atOnce(endsAtOnce),
      reportText(std::move(report)),
      description(std::move(what)) {}

void endProcessFor(const TEndingError& error) {
  // An empty report leaves both streams untouched, without a flush.
  if (!error.report().empty()) {
    std::fflush(stdout);
    std::fputs(error.report().c_str(), stderr);
    std::fflush(stderr);
  }
  if (error.endsAtOnce()) abortProcess(error.status());
  exitProcess(error.status());
}
