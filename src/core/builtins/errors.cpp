// ErrorEvent, ErrorMode and LastError.
#include "core/builtins/errors.h"

#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/trace.h"
#include "core/language/call.h"

namespace {

constexpr int kFirstUserError = 7000;
constexpr int kLastUserError = 7999;
constexpr size_t kMaxEventText = 255;
constexpr Message kUserErrors[] = {Message::MinorUserError, Message::ModerateUserError, Message::SevereUserError};

// It leaves the preset result, also when the user goes on.
void ErrorEvent(Call& call) { CmdErrorEvent(call.bds, call.Int(1), call.Int(2), call.Text<char>(3)); }

void SetErrorMode(Call& call) {
  const auto wanted = static_cast<ErrorMode>(call.Int(1));
  const ErrorMode mode = wanted == ErrorMode::Off || wanted == ErrorMode::Cancel ? wanted : ErrorMode::Notify;
  call.Return(static_cast<int>(std::exchange(call.bds.errors.mode, mode)));
  if (TracesLines(call.bds)) TraceErrorMode(call.bds);
}

void LastError(Call& call) {
  const Message code = std::exchange(call.bds.errors.handlerCode, Message::None);
  const int extra = std::exchange(call.bds.errors.extraCode, 0);
  const bool isExtenderError = code == Message::ExtenderMinorError || code == Message::ExtenderModerateError ||
                               code == Message::ExtenderSevereError;
  call.Return(isExtenderError || IsAlreadyReported(code) ? extra : Number(code));
}

const BuiltinGroup kErrorBuiltins = {
    {Keyword::ErrorEvent, ErrorEvent},
    {Keyword::ErrorMode, SetErrorMode},
    {Keyword::LastError, LastError},
};

}  // namespace

void CmdErrorEvent(BDS& bds, int severity, int number, std::string_view text) {
  if (severity > -1 || severity < -3) {
    bds.error = Message::ErrorEventInvalidSeverity;
    return;
  }
  if (number < kFirstUserError || number > kLastUserError) {
    bds.error = Message::ErrorEventInvalidErrorCode;
    return;
  }
  const Message error = bds.error = kUserErrors[-severity - 1];
  bds.errors.extraCode = number;
  bds.errors.extenderErrorText = Truncated(text, kMaxEventText);
  const bool hidden = bds.errors.mode == ErrorMode::Off && SeverityOf(error) == Severity::Minor;
  if (hidden || bds.errorHandler.mode != HandlerMode::None) return;

  const std::string message = MessageText(Message::UserErrorLabel) + Format("  %d: ", number).append(text);
  // The log names the failing line, as it does for every other error; the message holds the text already.
  const std::string_view context = bds.settings.logMode ? std::string_view(bds.cursor.line) : text;
  bds.errors.resumeAfterReport = ShowErrorDialog(bds, message, SeverityOf(error), context);
  bds.error = Message::ReportedByErrorEvent;
}
