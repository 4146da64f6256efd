#include "core/diagnostics/statement_text.h"

#include "base/item_list.h"
#include "base/number_text.h"
#include "core/diagnostics/message_texts.h"
#include "core/language/handlers.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"

namespace {

constexpr size_t kMaxTextLength = 1281;

enum class Detail { None, Value, SpacedValue, TypedValue, Handler };

struct Wording {
  Message label;
  Detail detail = Detail::None;
};

Wording WordingOf(StatementKind kind, bool outcome) {
  using enum Message;
  switch (kind) {
    case StatementKind::Plain:
      return {TraceValue, Detail::TypedValue};
    case StatementKind::OneLineIf:
      return outcome ? Wording{TraceTrue, Detail::SpacedValue} : Wording{TraceFalse};
    case StatementKind::Skipped:
      return {TraceSkipped};
    case StatementKind::While:
      return {outcome ? TraceWhileTrue : TraceWhileFalse};
    case StatementKind::End:
      return {TraceEnd};
    case StatementKind::Switch:
      return {TraceSwitch, Detail::Value};
    case StatementKind::Break:
      return {outcome ? TraceBreak : TraceBreakIgnored};
    case StatementKind::Continue:
      return {outcome ? TraceContinue : TraceContinueIgnored};
    case StatementKind::For:
      return {outcome ? TraceForTrue : TraceForFalse, Detail::Value};
    case StatementKind::GoSub:
      return outcome ? Wording{TraceGoSub, Detail::Handler} : Wording{TraceReturn, Detail::TypedValue};
    case StatementKind::BlockIf:
      return {outcome ? TraceIfTrue : TraceIfFalse};
    case StatementKind::Else:
      return {outcome ? TraceElseTrue : TraceElseFalse};
    case StatementKind::Case:
      return {outcome ? TraceCaseTrue : TraceCaseFalse, Detail::Value};
    case StatementKind::Function:
      return {outcome ? CallingUdf : ReturningUdf};
    case StatementKind::Call:
      return {outcome ? CallingScript : ReturningScript};
    case StatementKind::ElseIf:
      return {outcome ? TraceElseIfTrue : TraceElseIfFalse};
  }
  return {};
}

std::string ValueText(BDS& bds, const ValueCell& value) {
  if (Is(value, ORN_ARRAY)) return "<array>";
  const Restorer pending(bds.error, Message::None);
  const std::string text = CellText(bds, value).value_or("");
  return value.flags & kTextFlags ? '"' + text + '"' : text;
}

std::string DetailText(BDS& bds, Detail detail, ValueTypes types) {
  const LastStatement& last = bds.last;
  switch (detail) {
    case Detail::None:
      break;
    case Detail::Value:
      return ValueText(bds, last.value);
    case Detail::SpacedValue:
      return ' ' + ValueText(bds, last.value);
    case Detail::TypedValue:
      return (types == ValueTypes::Shown ? ' ' + TypeFlagsText(last.value) + " => " : "=> ") +
             ValueText(bds, last.value);
    case Detail::Handler:
      if (last.goSubKind == GoSubKind::Script) break;
      return ' ' +
             MessageText(last.goSubKind == GoSubKind::CancelHandler ? Message::CancelHandler : Message::ErrorHandler);
  }
  return {};
}

Message HeadlineOf(Message error, bool terminal) {
  using enum Message;
  switch (error) {
    case ExtenderMinorError:
    case ExtenderModerateError:
    case ExtenderSevereError:
    case ReportedByExtender:
      return terminal ? TerminalExtenderError : ExtenderErrorSuppressed;
    case ReportedInFunction:
      return terminal ? TerminalUdfError : UdfErrorSuppressed;
    case MinorUserError:
    case ModerateUserError:
    case SevereUserError:
    case ReportedByErrorEvent:
      return terminal ? TerminalUserDefinedError : UserDefinedErrorSuppressed;
    default:
      return terminal ? TerminalOrnError : OrnErrorSuppressed;
  }
}

}  // namespace

std::string TypeFlagsText(const ValueCell& value) {
  if (value.flags == ORN_UNDEFINED) return "UNDEFINED";
  if (value.flags == ORN_UNINITIALIZED) return "UNINITIALIZED";
  std::vector<std::string> names;
  if (Is(value, ORN_INT) && !Is(value, ORN_FILE) && !Is(value, ORN_BINBUF)) names.emplace_back("INT");
  if (Is(value, ORN_STRING)) names.emplace_back("STRING");
  if (Is(value, ORN_FILE)) names.emplace_back("FILE");
  if (Is(value, ORN_FLOAT)) names.emplace_back("FLOAT");
  if (Is(value, ORN_BINBUF)) names.emplace_back("BINBUF");
  if (Is(value, ORN_ARRAY)) names.emplace_back("ARRAY");
  if (Is(value, ORN_VARIANT)) {
    names.push_back(Is(value, ORN_COMOBJ) ? "COMOBJ" : "VARIANT_" + Foreign().typeName(value.variant.vt));
  }
  if (Is(value, ORN_UNICODE)) names.emplace_back("UNICODE");
  if (Is(value, ORN_COMTEMP)) names.emplace_back("COMTEMP");
  return names.empty() ? "UNKNOWN" : JoinItems<char>(names, "/");
}

std::string StatementText(BDS& bds, ValueTypes types) {
  const auto [label, detail] = WordingOf(bds.last.kind, bds.last.outcome);
  return std::string(Truncated(MessageText(label) + DetailText(bds, detail, types), kMaxTextLength));
}

std::optional<ErrorReport> StatementError(const BDS& bds, Fate fate) {
  const auto extraCode = static_cast<Message>(bds.errors.extraCode);
  if (bds.last.error == Message::None || bds.last.error == Message::Exit) return std::nullopt;
  const Message error = bds.last.error == Message::ReportedInScript ? extraCode : bds.last.error;
  const bool ownText = CarriesOwnText(error);
  const int number = ownText || error == Message::ReportedInFunction ? bds.errors.extraCode : Number(error);
  const std::string text = ownText ? bds.errors.extenderErrorText : MessageText(static_cast<Message>(number));
  return ErrorReport{MessageText(HeadlineOf(error, fate == Fate::Terminal)) + IntToText(number),
                     std::string(Truncated(text, kMaxTextLength))};
}

std::string EndOfJobLine() { return ";;;" + MessageText(Message::EndOfJob) + ";;;"; }
