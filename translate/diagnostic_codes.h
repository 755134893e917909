#pragma once

#include <span>
#include <string_view>

#include "translate/diagnostics.h"

// What a check does after an error of a kind.
enum class TAfterError {
  endsCheck,   // the rest would mean nothing: the check stops
  nextHeader,  // the check goes on at the next topic header
  restOfLine,  // the check goes on after the line's rest
};

// A kind of message, by a stable code that tools may key on.
struct TDiagnosticKind {
  std::string_view code;  // "K101"
  std::string_view name;  // "redefinition"
  TSeverity severity;
  // The start of the message's text, which tells the kind.
  std::string_view textStart;
  TAfterError after;
};

// Every kind, in the order of their codes.
std::span<const TDiagnosticKind> diagnosticKinds();

// The kind of a message; unknownDiagnosticKind when none matches.
const TDiagnosticKind& kindOf(const TDiagnostic& message);

inline constexpr TDiagnosticKind unknownDiagnosticKind{
    "K000", "other", TSeverity::error, "", TAfterError::endsCheck};
