// Calls that leave the engine for the host or an extender, and the answers that come back.
#include "automation/objects.h"
#include "automation/variant_values.h"
#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "extensions/compact_arguments.h"
#include "extensions/extender_values.h"
#include "extensions/extenders.h"

namespace {

constexpr int kUnknownExtenderError = 999;
constexpr size_t kMaxKeptErrorText = 255;
constexpr size_t kMaxErrorText = 2049;

// The first levels that take compact records, ExtenderValue records and 16-bit text.
constexpr int kCompactLevel = 2;
constexpr int kValueLevel = 4;
constexpr int kUnicodeLevel = 5;

// What the answer callbacks find behind the result record of the services table.
struct Answers {
  resultants shown;
  Value* result;
  std::string* errorText;
  CompactArguments* compact;
};

Answers* AnswersOf(const ExtenderServices* services) {
  return services ? reinterpret_cast<Answers*>(services->result) : nullptr;
}

// ---- Answers ----

bool StoreAnswer(BDS& bds, Value& result, const ExtenderValue& answer) {
  const auto has = [&answer](uint32_t type) { return (answer.flags & type) == type; };
  if (has(ORN_COMOBJ)) return false;
  if (has(ORN_VARIANT)) {
    const Restorer noError(bds.error);
    return SetVariantCopy(bds, result, answer.variant);
  }
  if (has(ORN_ARRAY)) {
    if (answer.pointer) result.SetArray(ArrayOfRecord(answer));
    return answer.pointer;
  }
  if (has(ORN_UNICODE)) {
    result.SetText(CText(static_cast<const wchar_t*>(answer.pointer)));
  } else if (has(ORN_FLOAT)) {
    result.SetFloat(answer.real);
  } else if (has(ORN_INT)) {
    result.SetInt(answer.integer);
  } else if (has(ORN_STRING)) {
    result.SetText(CText(static_cast<const char*>(answer.pointer)));
  } else {
    return false;
  }
  return true;
}

void KeepErrorText(BDS& bds, std::string& text, const ExtenderValue* answer) {
  constexpr uint32_t kOtherTypes = ORN_INT | ORN_FLOAT | ORN_UNICODE | ORN_ARRAY | ORN_VARIANT;
  const bool hasText = answer && answer->pointer && !(answer->flags & kOtherTypes);
  text = Truncated(hasText ? static_cast<const char*>(answer->pointer) : MessageText(Message::ExtenderUndefinedError),
                   kMaxErrorText);
  bds.errors.extenderErrorText = Truncated(text, kMaxKeptErrorText);
}

int ExtAnswerV1(int status, void* reserved, ExtenderServices* services, int kind, int32_t integer, const char* text) {
  ExtenderValue answer{.flags = ORN_STRING, .pointer = text};
  if (kind == ORN_ANSWER_INT) answer = {.integer = integer, .flags = ORN_INT};
  if (kind == ORN_ANSWER_FLOAT_TEXT) answer = {.real = TextToFloat(CText(text)).value_or(0), .flags = ORN_FLOAT};
  return RurovAnswer(status, reserved, services, &answer);
}

int ExtAnswerV2(int status, void* reserved, ExtenderServices* services, const ExtArgCompact* answer) {
  const Answers* answers = AnswersOf(services);
  if (!answers || !answer) return RurovAnswer(status, reserved, services, nullptr);
  if (status >= 0 && (answer->flags & ORN_ARRAY)) {
    BDS& bds = *services->bds;
    const Restorer noError(bds.error);
    const auto make = [&] { return answers->compact->ExtArrayFromCompact(*answer, *answers->result); };
    return answers->compact && CatchOutOfMemory(bds, make) ? status : ORN_STATUS_ARRAY_NOT_CREATED;
  }
  // A compact record has no room for a VARIANT.
  const ExtenderValue widened{{}, answer->real, answer->integer, answer->flags & ~ORN_COMOBJ, answer->text};
  return RurovAnswer(status, reserved, services, &widened);
}

Message ErrorOfStatus(int status) {
  switch (status) {
    case ORN_STATUS_MINOR_ERROR:
      return Message::ExtenderMinorError;
    case ORN_STATUS_MODERATE_ERROR:
      return Message::ExtenderModerateError;
    case ORN_STATUS_SEVERE_ERROR:
      return Message::ExtenderSevereError;
    case ORN_STATUS_CANCEL:
      return Message::Cancel;
    case ORN_STATUS_STOP:
      return Message::StopRequested;
    case ORN_STATUS_ARRAY_NOT_CREATED:
      return Message::ExtenderArrayNotCreated;
    default:
      return Message::ExtenderResultNotStored;
  }
}

// True when the error has been shown and the run goes on.
bool ReportStatus(BDS& bds, int status, const std::string& text) {
  // A text may begin with the callee's own error number.
  const int number = TextToInt(text.substr(0, 10));
  bds.errors.extraCode = number != 0 ? number : kUnknownExtenderError;
  const Message error = bds.error = ErrorOfStatus(status);

  const bool isEngineError = status <= ORN_STATUS_RESULT_NOT_STORED && status >= ORN_STATUS_ARRAY_NOT_CREATED;
  const bool hidden = status == ORN_STATUS_MINOR_ERROR && bds.errors.mode == ErrorMode::Off;
  if (isEngineError || hidden || bds.errorHandler.mode != HandlerMode::None) return false;

  const bool goesOn = bds.inExecute ? ShowExecuteError(bds, text)
                                    : ShowErrorDialog(bds, MessageText(Message::ExtenderErrorLabel) + "  " + text,
                                                      SeverityOf(error), bds.cursor.line);
  bds.error = bds.inExecute && !goesOn ? Message::Cancel : Message::ReportedByExtender;
  return bds.errors.resumeAfterReport = goesOn;
}

// ---- Calls ----

// Nothing for an extender that cannot be reached, and for a host or a host's function that is not there.
std::optional<ExtenderFunction> Route(BDS& bds, int id) {
  if (id >= kFirstExtenderId) return FindExtenderFunction(bds, id);
  const bool isNotice = id < 0;
  if (!bds.host.entry || (!isNotice && std::cmp_greater_equal(id - kFirstHostId, bds.names.HostRows().size()))) {
    return std::nullopt;
  }
  auto* entry = reinterpret_cast<Callee::Entry*>(reinterpret_cast<void*>(bds.host.entry));
  return ExtenderFunction{{entry, bds.host.window, kValueLevel, nullptr}, isNotice ? id : id - kFirstHostId};
}

template <class Proc>
bool Invoke(BDS& bds, const ExtenderFunction& function, Value& result, Proc* answerProc, const Callee::Tail& tail,
            CompactArguments* compact = nullptr) {
  std::string errorText;
  Answers answers{
      {.cell = {.flags = ORN_INT}, .slot = ORN_NO_SLOT, .level = ORN_NO_LEVEL}, &result, &errorText, compact};
  ExtenderServices services = FillExtServices(bds, &answers.shown);
  result.SetInt(0);
  const int status = function.callee.Send(bds, static_cast<uint16_t>(function.number),
                                          reinterpret_cast<const void*>(answerProc), &services, tail);
  // What an extender posts is handled before the next statement. The host owns the thread and its messages: what it
  // posts waits for the next pump, when the clock moves, as a message from another thread does. So a host function such
  // as a print costs no look at the queue, which under Wine is a request to its server.
  if (function.callee.context) bds.run.mayHavePosted = true;
  if (compact) compact->ExtArrayCopyBack();
  return status >= 0 || ReportStatus(bds, status, errorText);
}

using ValueRecords = std::array<ExtenderValue, ORN_MAX_ARGUMENTS>;

bool InvokeWithValues(BDS& bds, const ExtenderFunction& function, Value& result, ValueRecords& records, int count) {
  ExtenderValue unusedResult{};
  return Invoke(bds, function, result, RurovAnswer, {records.data(), AsSlot(count), &unusedResult});
}

// The callee may write into its arguments, which must not reach the variables that share their texts.
template <class Char>
const Char* PrivateText(BDS& bds, Value& argument) {
  if (!Is(argument, kTextFlag<Char>)) return nullptr;
  uint64_t& offset = TextOffset<Char>(argument);
  if (bds.heap.IsShared(offset)) bds.heap.Free(std::exchange(offset, bds.heap.Store<Char>(argument.Text<Char>())));
  return argument.Text<Char>().c_str();
}

// Which of an argument's two texts its type code asks for; neither for a code that is not about text.
const void* ChooseText(const char* narrow, const wchar_t* wide, int code, bool wideCall) {
  if (!narrow || !wide) return wide ? static_cast<const void*>(wide) : narrow;
  if (code == ORN_ARG_CALL_TEXT || code == ORN_ARG_SYSTEM_CALL_TEXT) code = wideCall ? ORN_ARG_UNICODE : ORN_ARG_STRING;
  if (code == ORN_ARG_STRING) return narrow;
  return code == ORN_ARG_UNICODE || code == ORN_ARG_SYSTEM_TEXT || code == ORN_ARG_ANY ? wide : nullptr;
}

bool ExtPrepareValueArgs(Call& call, const Callee& callee, ValueRecords& records) {
  BDS& bds = call.bds;
  const uint64_t types = bds.names.Row(Id(call.Id())).argumentTypes;
  for (int position = 1; call.Has(position); ++position) {
    Value& argument = call.Arg(position);
    ExtenderValue& record = records[position - 1];
    // A constants object goes as a null interface.
    if (!ExportValue(argument, record) && !IsObjectValue(argument)) return Fail(bds, Message::NotConvertibleToVariant);
    if (Is(argument, ORN_ARRAY)) continue;
    const char* narrow = PrivateText<char>(bds, argument);
    const wchar_t* wide = PrivateText<wchar_t>(bds, argument);
    const int code = callee.level < kUnicodeLevel ? ORN_ARG_STRING : ArgTypeCode(types, position);
    record.pointer = ChooseText(narrow, wide, code, call.IsWide());
    if (Id(call.Id()) < kFirstExtenderId) record.wideText = wide;
  }
  return true;
}

void ExtReleaseValueArgs(ValueRecords& records) {
  for (ExtenderValue& record : records) {
    if (record.flags & ORN_VARIANT) VariantClear(&record.variant);
  }
}

void CallWithValues(Call& call, const ExtenderFunction& function, int count) {
  ValueRecords records{};
  const Finally release([&] { ExtReleaseValueArgs(records); });
  if (ExtPrepareValueArgs(call, function.callee, records)) {
    InvokeWithValues(call.bds, function, call.Result(), records, count);
  }
}

void CallWithCompactRecords(Call& call, const ExtenderFunction& function, int count) {
  CompactArguments compact(call.bds);
  ExtArgCompact unusedResult{};
  if (!compact.ExtBuildCompactArgs(call.Arguments())) return;
  Invoke(call.bds, function, call.Result(), ExtAnswerV2, {compact.Records(), AsSlot(count), &unusedResult}, &compact);
}

void CallWithTexts(Call& call, const ExtenderFunction& function) {
  Callee::Tail texts{};
  for (int i = 0; i < std::min<int>(call.Count(), texts.size()); ++i) {
    texts[i] = PrivateText<char>(call.bds, call.Arg(i + 1));
  }
  Invoke(call.bds, function, call.Result(), ExtAnswerV1, texts);
}

}  // namespace

void CallExtenderFunction(Call& call) {
  const auto function = Route(call.bds, Id(call.Id()));
  if (!function) return;
  const int level = function->callee.level;
  for (Value& argument : call.Arguments()) {
    if (level < kUnicodeLevel && Is(argument, ORN_UNICODE) && !RequireText<char>(call.bds, argument)) return;
  }
  if (level < kCompactLevel) return CallWithTexts(call, *function);
  const bool readsOwn = RequiredCount(call.bds.names.Row(Id(call.Id()))) == ORN_OWN_ARGUMENTS;
  const int count = readsOwn ? ORN_MAX_ARGUMENTS : call.Count();
  level < kValueLevel ? CallWithCompactRecords(call, *function, count) : CallWithValues(call, *function, count);
}

bool CallExtenderFunction(BDS& bds, int id, Value& result, const HostTexts& texts) {
  const auto function = Route(bds, id);
  if (!function) return id < kFirstExtenderId;
  if (function->callee.level < kCompactLevel) {
    return Invoke(bds, *function, result, ExtAnswerV1, {texts[0], texts[1], texts[2], texts[3], texts[4]});
  }
  ValueRecords records{};
  for (size_t i = 0; i < texts.size(); ++i) records[i] = {.flags = ORN_STRING, .pointer = texts[i]};
  return InvokeWithValues(bds, *function, result, records, static_cast<int>(texts.size()));
}

int RurovAnswer(int status, void*, ExtenderServices* services, const ExtenderValue* answer) {
  const Answers* answers = AnswersOf(services);
  if (!answers) return ORN_STATUS_RESULT_NOT_STORED;
  BDS& bds = *services->bds;
  const Restorer noError(bds.error);
  const bool accepted = CatchOutOfMemory(bds, [&] {
    if (status < 0) KeepErrorText(bds, *answers->errorText, answer);
    return status < 0 || (answer && StoreAnswer(bds, *answers->result, *answer));
  });
  return accepted ? status : ORN_STATUS_RESULT_NOT_STORED;
}
