#pragma once

#include <exception>
#include <string>

// An error after which a program ends with a set status, and how it ends.
// The libraries never end the process themselves: they throw one of these
// (a collection error, damaged data, a fatal stream error), which a caller
// may catch and survive. A program's main hands those it does not catch to
// endProcessFor, through runToEnd.
class TEndingError : public std::exception {
 public:
  // The exit status the program ends with.
  int status() const { return exitStatus; }
  // True when the program ends at once, without exit handlers or flushing
  // (abortProcess); false for the normal exit path (exitProcess).
  bool endsAtOnce() const { return atOnce; }
  // What the program writes to standard error before it ends, line feed
  // included; empty for nothing.
  const std::string& report() const { return reportText; }

  // The report without its line feed, or a short description when there
  // is no report.
  const char* what() const noexcept override { return description.c_str(); }

 protected:
  TEndingError(int status, bool endsAtOnce, std::string report,
               std::string description);

 private:
  int exitStatus;
  bool atOnce;
  std::string reportText;
  std::string description;
};

// Ends the process as the error says: a report goes to standard error after
// standard output is flushed (so that what the user was shown is not lost),
// then the process ends with the error's status.
[[noreturn]] void endProcessFor(const TEndingError& error);

// Runs a program's work and gives its exit status; an ending error that
// leaves the work ends the process through endProcessFor.
template <class Work>
int runToEnd(Work work) {
  try {
    return work();
  } catch (const TEndingError& error) {
    endProcessFor(error);
  }
}
