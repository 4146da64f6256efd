#pragma once

#include <windows.h>

#include <cstdint>

// A message of the string table. An error is the number of its message; numbers from 9000 up are control codes,
// which end a statement as an error does but are never shown.
enum class Message : uint16_t {
  None = 0,
#define ORN_MESSAGE(name, number, text) name = (number),
#include "resources/messages.def"
#undef ORN_MESSAGE

  Exit = 9000,
  StopRequested = 9012,
  // An error that has been shown already; the extra code holds its number.
  ReportedInScript = 9013,
  ReportedByExtender = 9014,
  ReportedInFunction = 9015,
  ReportedByErrorEvent = 9016,
  EndedByHost = 9019,
  // A handler function has dealt with the error in the extra code, and the line succeeds.
  Handled = 9998,
};

enum class Severity { Minor, Moderate, Severe };

constexpr int Number(Message message) { return static_cast<int>(message); }
constexpr bool IsControlCode(Message message) { return message >= Message::Exit; }
constexpr bool IsError(Message message) { return message != Message::None && !IsControlCode(message); }

constexpr bool IsAlreadyReported(Message message) {
  return message >= Message::ReportedInScript && message <= Message::ReportedByErrorEvent;
}

constexpr Severity SeverityOf(Message error) {
  return Number(error) <= 2000 ? Severity::Minor : Number(error) <= 3000 ? Severity::Moderate : Severity::Severe;
}
