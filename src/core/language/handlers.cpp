/*
 * Hands a pending error or Cancel to what the script installed for it: a function or a label.
 * RunHandler chooses by the handler's mode. The error is described in script variables while the
 * error word still holds it; then the word is cleared and the handler gets control. The error is
 * put back when a function declines it or a label can't be reached. AskHandlerForValue takes only
 * the function path and then reads a substitute value from the array.
 */
#include "core/language/handlers.h"

#include "core/diagnostics/message_texts.h"
#include "core/language/functions.h"
#include "core/language/structures.h"
#include "core/values/arrays.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

constexpr char kErrorArray[] = "qxerrorarray";
// The last of the twelve elements. ErrorValues sets it to 0, so a handler that leaves it alone
// supplies 0.
constexpr char kSuppliedElement[] = "11";

// What a handler function's result asks for.
constexpr int kStayInstalled = 1;
// The two are bits of one integer: 1 means handled and still installed, 3 means passed on and
// still installed, and 0 means handled and removed.
constexpr int kPassErrorOn = 2;

// The scalar twin of each element of qxerrorarray, where it has one.
constexpr const char* kScalarNames[12] = {nullptr,
                                          "qxerrorhandlerline",
                                          "qxerrorhandleroffset",
                                          "qxerrorhandlerassignment",
                                          "qxerrorhandlerfile",
                                          "qxerrortextstring",
                                          "qxerroradditionalinfo",
                                          "qxerrorinsegment",
                                          "qxerrorhandlerlinenumber"};

struct Description {
  int number;
  std::string text;
  std::string info;
};

// Works from handlerCode, since the error word is cleared while the variables are filled. For a
// Cancel, handlerCode is still that of the last error, and so is the number.
Description Describe(const BDS& bds, bool isCancel) {
  const ErrorState& errors = bds.errors;
  Message error = errors.handlerCode;
  // These two say only that an error was reported; which one it was is in extraCode.
  if (error == Message::ReportedInScript || error == Message::ReportedInFunction) {
    error = static_cast<Message>(errors.extraCode);
  }
  const int number = CarriesOwnText(error) ? errors.extraCode : Number(error);
  if (isCancel) return {number, "Cancel", "User pressed Cancel"};
  return {number, CarriesOwnText(error) ? errors.extenderErrorText : MessageText(error), errors.info};
}

// The order is that of the array's elements and of kScalarNames, so the three must change
// together.
std::array<Value, 12> ErrorValues(BDS& bds, bool isCancel) {
  const auto [number, text, info] = Describe(bds, isCancel);
  const ScriptPlace& place = bds.place;
  const LineOrigin origin = place.script->GetScriptLineText(place.lineOffset, bds.ScriptFileName(), place.inBody);
  // A target that waits at another variable level belongs to a caller's assignment, not to the
  // code that failed here, and is left out.
  const Symbol assigned = bds.pendingTarget.level == bds.levels.CurrentNumber() ? bds.pendingTarget.name : Symbol::None;
  const Symbol function = place.inBody ? bds.functions[place.function]->name : Symbol::None;

  const auto value = [&bds](const auto& content) { return MakeValue(bds, content); };
  return {value(number),
          value(bds.cursor.line),
          value(place.lineOffset),
          value(bds.symbols.Name(assigned)),
          value(origin.file),
          value(text),
          value(info),
          value(bds.symbols.Name(function)),
          value(origin.line),
          value(origin.lineInFunction),
          value(origin.includeIndex),
          value(0)};
}

void StoreErrorVariables(BDS& bds, bool isCancel, ErrorVariables which) {
  auto values = ErrorValues(bds, isCancel);
  Value array(bds);
  const ArrayBlock* block = CreateMyArray(bds, array, {std::size(kScalarNames)});
  if (!block) return;
  for (size_t i = 0; i < values.size(); ++i) {
    // A copy goes into the array because the loop below moves the originals into the scalar
    // variables.
    Value element(bds);
    element.CopyFrom(values[i]);
    StoreValue(bds, block->cells[i], std::move(element));
  }
  AssignVariable(bds, kErrorArray, std::move(array));
  for (size_t i = 0; i < values.size() && which == ErrorVariables::All; ++i) {
    // Elements 0 and 9 to 11 have no scalar twin. With ArrayOnly the loop ends before its first
    // pass.
    if (kScalarNames[i]) AssignVariable(bds, kScalarNames[i], std::move(values[i]));
  }
}

// The additional text goes to the handler with its error, in the handler's variables. It comes back only when the
// error stands again, so that it is shown with it and with nothing else.
class ErrorInfoHandedOver {
 public:
  // Must be made after SetErrorVariables, which reads the text, and before the error word is
  // cleared, since error_ is what the destructor compares with.
  explicit ErrorInfoHandedOver(BDS& bds) : bds_(bds), error_(bds.error), info_(std::exchange(bds.errors.info, {})) {}
  ErrorInfoHandedOver(const ErrorInfoHandedOver&) = delete;
  ErrorInfoHandedOver& operator=(const ErrorInfoHandedOver&) = delete;
  ~ErrorInfoHandedOver() {
    if (bds_.error == error_) bds_.errors.info = std::move(info_);
  }

 private:
  BDS& bds_;
  Message error_;
  std::string info_;
};

// Unless the function handles the error or ends the run, the error is put back.
bool CallUdfErrorHandler(BDS& bds, Handler& handler) {
  SetErrorVariables(bds, ErrorVariables::ArrayOnly);
  const ErrorInfoHandedOver handedOver(bds);
  // Looked up by name at each error, so the handler need not exist when it is installed. Without a
  // match the error word is untouched and the error stands.
  const auto function = FindCallback(bds, bds.symbols.Name(handler.function), 1);
  if (!function) return false;

  const Message error = std::exchange(bds.error, Message::None);
  Value argument(bds);
  const VariableRecord* array = FindVariable(bds, kErrorArray);
  // The handler is called even when there is no array to pass.
  if (array && Is(array->cell, ORN_ARRAY)) argument.CopyFrom(array->cell);

  Value result(bds);
  const bool ran = InvokeUdf(bds, *function, {&argument, 1}, result, CallKind::ErrorHandler);
  // A failed call, or a result that is no integer, counts as 0 and so removes the handler.
  const int wishes = ran && ValueToInt(bds, result) ? result.integer : 0;
  // Changed only after the call, so a handler that the function puts in this same place also needs
  // the bit to stay.
  if (!(wishes & kStayInstalled)) handler.mode = HandlerMode::None;
  if (ran && !(wishes & kPassErrorOn)) return true;
  // An exit within the handler outranks the original error. Any other error from the handler gives
  // way to it.
  if (bds.error != Message::Exit) bds.error = error;
  return false;
}

// What differs between the cancel and the error handler when they jump to a label.
struct LabelHandler {
  const char* label;
  GoSubKind kind;
  Message tooDeep;
};

bool RunHandler(BDS& bds, ScriptRun& run, Handler& handler, const LabelHandler& jump) {
  const HandlerMode mode = handler.mode;
  if (mode == HandlerMode::None) return false;
  if (mode == HandlerMode::Function) return CallUdfErrorHandler(bds, handler);
  // Checked before anything changes, so the handler stays installed. The error becomes the one
  // about nesting.
  if (mode == HandlerMode::GoSub && bds.structures.Depth() == StructureStack::kMaxDepth) return Fail(bds, jump.tooDeep);

  SetErrorVariables(bds, ErrorVariables::All);
  const ErrorInfoHandedOver handedOver(bds);
  // A plain GoTo or GoSub handler serves once. It is removed before the jump, so an error in its
  // own lines does not come back to it, and it is used up even when its label is missing.
  if (mode != HandlerMode::StandingGoTo) handler.mode = HandlerMode::None;
  const Message error = std::exchange(bds.error, Message::None);
  // Both set run.next, and the GoSub also pushes a frame for the handler's Return.
  if (mode == HandlerMode::GoSub ? GoSubLabel(bds, run, jump.label, jump.kind) : FindGotoLabel(bds, run, jump.label)) {
    return true;
  }
  // Replaces the error about the missing label with the one that called for the handler.
  return Fail(bds, error);
}

}  // namespace

bool CarriesOwnText(Message error) {
  constexpr Message kErrors[] = {Message::ExtenderMinorError,  Message::ExtenderModerateError,
                                 Message::ExtenderSevereError, Message::ReportedByExtender,
                                 Message::MinorUserError,      Message::ModerateUserError,
                                 Message::SevereUserError,     Message::ReportedByErrorEvent};
  return std::ranges::count(kErrors, error) > 0;
}

void SetErrorVariables(BDS& bds, ErrorVariables which) {
  // Read before the Restorer below clears the error word.
  const bool isCancel = bds.error == Message::Cancel;
  if (!isCancel) bds.errors.handlerCode = bds.error;
  // Without memory for the variables the handler still runs.
  const Restorer pending(bds.error, Message::None);
  // Errors from storing the variables are dropped when the Restorer puts the original error back.
  CatchOutOfMemory(bds, [&] { StoreErrorVariables(bds, isCancel, which); });
}

bool RunCancelHandler(BDS& bds, ScriptRun& run) {
  return RunHandler(bds, run, bds.cancelHandler, {"CANCEL", GoSubKind::CancelHandler, Message::CancelHandlerTooDeep});
}

bool RunErrorHandler(BDS& bds, ScriptRun& run) {
  // An ElseIf or a Case fails while its block is still skipping, and the handler's lines would be skipped too.
  StructureFrame* frame = bds.structures.Top();
  const bool inBranch = frame && (frame->tag == FrameTag::If || frame->tag == FrameTag::Switch);
  if (inBranch && bds.errorHandler.mode == HandlerMode::GoTo) frame->state = kRunning;
  return RunHandler(bds, run, bds.errorHandler,
                    {"QXERRORHANDLER", GoSubKind::ErrorHandler, Message::ErrorHandlerTooDeep});
}

bool AskHandlerForValue(BDS& bds, Value& value) {
  Handler& handler = bds.error == Message::Cancel ? bds.cancelHandler : bds.errorHandler;
  const bool canBeHandled = bds.error == Message::Cancel || IsError(bds.error);
  // Label handlers can't supply a value in the middle of a statement and are left to the two
  // functions above. A script is needed because ErrorValues asks it for the line's origin.
  if (!canBeHandled || handler.mode != HandlerMode::Function || !bds.place.script) return false;
  if (!CallUdfErrorHandler(bds, handler)) {
    // Notes which error the function has already declined.
    bds.errors.passedOn = bds.error;
    return false;
  }

  const ValueCell* supplied = ArrayElementByText(bds, kErrorArray, kSuppliedElement);
  const bool isEmptyText = supplied && supplied->flags == ORN_STRING && TextOf<char>(bds, *supplied).empty();
  // The value stays 0 when element 11 is missing, is an empty text or has no value; otherwise it
  // is replaced by a copy of the element.
  value.SetInt(0);
  return !supplied || isEmptyText || !HasValue(*supplied) || value.CopyFrom(*supplied);
}
