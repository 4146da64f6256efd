// Calls that leave the engine for the host, and the answers that come back.
#include "automation/variant_values.h"
#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

constexpr int kUnknownExtenderError = 999;
constexpr size_t kMaxKeptErrorText = 255;
constexpr size_t kMaxErrorText = 2049;

// What a callee gets a pointer to. The answer callback finds its way back from there.
struct OutsideCall {
  ExtenderServices services;
  Value* result;
  std::string* errorText;
};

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

using ArgumentRecords = std::array<ExtenderValue, ORN_MAX_ARGUMENTS>;

bool CallHost(BDS& bds, int id, Value& result, ArgumentRecords& arguments, int count) {
  const bool isNotice = id < 0;
  if (!bds.host.entry || (!isNotice && std::cmp_greater_equal(id - kFirstHostId, bds.names.HostRows().size()))) {
    return true;
  }

  std::string errorText;
  resultants shownResult{.cell = {.flags = ORN_INT}, .slot = ORN_NO_SLOT, .level = ORN_NO_LEVEL};
  OutsideCall call{{.bds = &bds,
                    .result = &shownResult,
                    .version = ORN_SERVICES_VERSION,
                    .size = sizeof(ExtenderServices),
                    .dllServices = DLLServices,
                    .engine = bds.host.engine,
                    .runAsToken = bds.host.runAsToken,
                    .dialogOwner = bds.host.dialogOwner},
                   &result,
                   &errorText};
  ExtenderValue unusedResult{};
  result.SetInt(0);
  const int status = bds.host.entry(bds.host.window, bds.host.value, ORN_INTERFACE_WORD,
                                    static_cast<uint16_t>(isNotice ? id : id - kFirstHostId), RurovAnswer,
                                    &call.services, nullptr, arguments.data(), count, &unusedResult);
  bds.run.mayHavePosted = true;
  return status >= 0 || ReportStatus(bds, status, errorText);
}

std::optional<ExtenderValue> ArgumentRecord(BDS& bds, Value& argument) {
  if (Is(argument, ORN_UNICODE) && !RequireText<char>(bds, argument)) return std::nullopt;
  ExtenderValue record{argument.variant, argument.real, argument.integer, argument.flags};
  if (Is(argument, ORN_ARRAY)) record.pointer = &ArrayOf(argument);
  if (Is(argument, ORN_STRING)) record.pointer = argument.Text<char>().c_str();
  if (Is(argument, ORN_UNICODE)) record.wideText = argument.Text<wchar_t>().c_str();
  return record;
}

bool StoreAnswer(BDS& bds, Value& result, const ExtenderValue& answer) {
  const auto has = [&answer](uint32_t type) { return (answer.flags & type) == type; };
  if (has(ORN_COMOBJ)) return false;
  if (has(ORN_VARIANT)) {
    const Restorer noError(bds.error);
    return SetVariantCopy(bds, result, answer.variant);
  }
  if (has(ORN_ARRAY)) {
    if (answer.pointer) result.SetArray(*static_cast<ArrayBlock*>(const_cast<void*>(answer.pointer)));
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

}  // namespace

void CallExtenderFunction(Call& call) {
  ArgumentRecords records{};
  for (int i = 0; i < call.Count(); ++i) {
    const auto record = ArgumentRecord(call.bds, call.Arg(i + 1));
    if (!record) return;
    records[i] = *record;
  }
  const bool readsOwn = RequiredCount(call.bds.names.Row(Id(call.Id()))) == ORN_OWN_ARGUMENTS;
  CallHost(call.bds, Id(call.Id()), call.Result(), records, readsOwn ? ORN_MAX_ARGUMENTS : call.Count());
}

bool CallExtenderFunction(BDS& bds, int id, Value& result, const HostTexts& texts) {
  ArgumentRecords records{};
  for (size_t i = 0; i < texts.size(); ++i) records[i] = {.flags = ORN_STRING, .pointer = texts[i]};
  return CallHost(bds, id, result, records, static_cast<int>(texts.size()));
}

int RurovAnswer(int status, void*, ExtenderServices* services, const ExtenderValue* answer) {
  const auto& call = *reinterpret_cast<OutsideCall*>(services);
  BDS& bds = *services->bds;
  const Restorer noError(bds.error);
  const bool accepted = CatchOutOfMemory(bds, [&] {
    if (status < 0) KeepErrorText(bds, *call.errorText, answer);
    return status < 0 || (answer && StoreAnswer(bds, *call.result, *answer));
  });
  return accepted ? status : ORN_STATUS_RESULT_NOT_STORED;
}
