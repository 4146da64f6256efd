// A running dialog's dealings with its script: events, answers and the storing of values.
#include "dialogs/script/dialog_record.h"

#include "base/module.h"
#include "core/hooks.h"
#include "core/language/functions.h"
#include "core/values/conversion.h"

namespace {

// Also the answer when the function is not found, does not finish or returns something that is no
// integer.
constexpr int kAnswerDefault = -1;
constexpr int kAnswerStay = -2;

// While the function runs, the dialog owns the boxes that it opens.
int CallUdfByName(BDS& bds, HWND window, std::string_view name, std::span<Value> arguments,
                  const std::function<void()>& afterBody) {
  // The function must match in name and in number of arguments, which is five for a dialog
  // procedure.
  const auto function = FindCallback(bds, name, arguments.size());
  if (!function) return kAnswerDefault;
  const Restorer host(bds.host.window, window);
  Value result(bds);
  const bool ran = InvokeUdf(bds, *function, arguments, result, CallKind::DialogCallback, afterBody);
  return ran && ValueToInt(bds, result) ? result.integer : kAnswerDefault;
}

// Runs with the caller's variables current and goes back to the former level on every way out.
bool DlgStoreControlValues(DialogRecord& dialog) {
  Levels& levels = dialog.bds.levels;
  const Finally goBack([&levels, level = levels.CurrentNumber()] { levels.MakeCurrent(level); });
  levels.MakeCurrent(dialog.callerLevel);
  // Every control prepares before the first one stores.
  for (Control* control : dialog.controls) control->PrepareStore();
  bool accepted = true;
  // Uses &= and not &&, so the remaining controls still store after one has refused.
  for (Control* control : dialog.controls) accepted &= control->Store();
  return accepted;
}

}  // namespace

DialogRecord* DialogRecord::Of(const BDS& bds, HWND window) {
  // The window's user data is a DialogRecord only for windows of this class and module, so these
  // tests must pass before the pointer is read. A dialog of another BDS on the same thread also
  // gives null.
  const bool ours = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
                    kScriptDialogClass.IsClassOf(window) &&
                    GetWindowLongPtrW(window, GWLP_HINSTANCE) == reinterpret_cast<LONG_PTR>(EngineModule());
  auto* dialog = ours ? reinterpret_cast<DialogRecord*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
  return dialog && &dialog->bds == &bds ? dialog : nullptr;
}

Control* DialogRecord::FindNamed(std::string_view name) const {
  return Find([&](const Control& control) { return EqualsNoCase(control.name, name); });
}

Control* DialogRecord::FindByWindow(HWND child) const {
  while (child && GetParent(child) != window) child = GetParent(child);
  // GetParent answers the owner for a popup window, so the climb can stop at a window that is
  // owned by the dialog and is no control of it.
  if (!child || !(GetWindowLongW(child, GWL_STYLE) & WS_CHILD)) return nullptr;
  // A control's id is kFirstId plus its index in controls, so that order must not change while the
  // windows exist. An id below kFirstId turns into a huge number and fails the same range test.
  const size_t position = int64_t{GetDlgCtrlID(child)} - Control::kFirstId;
  return position < controls.size() ? controls[position] : nullptr;
}

Value DialogRecord::Identity(const Control* control) const {
  return IsNamed() ? MakeValue(bds, control ? control->name : "") : MakeValue(bds, control ? control->number : 0);
}

Outcome DialogRecord::Raise(DialogEvent event, const Control* control) { return Raise(event, control, Value(bds)); }

Outcome DialogRecord::Raise(DialogEvent event, const Control* control, Value&& data) {
  if (closing) return Outcome::Closing;
  return IsEnabled(event) ? InvokeCallback(event, control, Value(bds), std::move(data)) : Outcome::DefaultAction;
}

// Runs the procedure and turns its answer into an outcome. -1 gives DefaultAction and -2 gives
// Stay. Any other answer, such as 2, goes to Close; if a control refuses its value there, the
// dialog stays open and the outcome is DefaultAction.
Outcome DialogRecord::InvokeCallback(DialogEvent event, const Control* control, Value&& info, Value&& data,
                                     const std::function<void()>& afterBody) {
  if (closing) return Outcome::Closing;
  // An event that arises while the procedure runs is not passed on to it.
  if (inCallback) return Outcome::Stay;
  int answer = 0;
  if (!bds.Failed()) {
    Value arguments[] = {MakeValue(bds, HandleToLong(window)), MakeValue(bds, static_cast<int>(event)),
                         Identity(control), std::move(info), std::move(data)};
    const Restorer busy(inCallback, true);
    const Restorer pumping(bds.run.pumpSuppressed, true);
    for (Control* each : controls) each->FreezeEvents(true);
    answer = CatchOutOfMemory(bds, [&] { return CallUdfByName(bds, window, procedure, arguments, afterBody); });
    for (Control* each : controls) each->FreezeEvents(false);
    // A procedure cannot leave the dialog disabled behind it. This runs before the two restorers
    // end, so what SetDisabled does to pumpSuppressed is undone on return.
    if (disabled) SetDisabled(Disabled::No);
  }
  // After an error or a request to exit, the dialog closes with 0, which stores no values.
  if (bds.Failed() || bds.run.exitRequested) answer = 0;
  // The procedure may itself have caused the dialog to close, and then its wish to stay no longer
  // counts.
  if (answer == kAnswerStay && !closing) return Outcome::Stay;
  return closing || (answer != kAnswerDefault && Close(answer)) ? Outcome::Closing : Outcome::DefaultAction;
}

bool DialogRecord::Close(int result) {
  if (closing) return true;
  // Reading a control can make it report a change, which is no longer the procedure's business.
  const Restorer busy(inCallback, true);
  if (result != 0) {
    // A refusal keeps the dialog open, but not after an error, when it has to close all the same.
    if (!DlgStoreControlValues(*this) && !bds.Failed()) return false;
    RememberDialogPosition(bds, window);
  }
  dlgResult = result;
  closing = true;
  closingError = bds.error;
  if (window) PostMessageW(window, kDestroyDialogMessage, 0, 0);
  return true;
}

// A procedure that has disabled its dialog lets the engine pump messages, since none of them can be the user's.
void DialogRecord::SetDisabled(Disabled state) {
  const bool enable = state == Disabled::No;
  disabled = static_cast<int>(state);
  if (enable) {
    ForceForegroundWindow(bds, window, Activation::ScriptWindow);
  } else {
    ForceForegroundWindow(bds, bds.host.dialogOwner);
  }
  // Outside a callback the flag is not this dialog's to change; inside one, InvokeCallback
  // restores it.
  if (inCallback) bds.run.pumpSuppressed = enable;
  EnableWindow(window, enable);
  // Must follow EnableWindow, since a control in a disabled dialog cannot take the focus. The
  // focus is left alone when another window is active.
  if (enable && GetActiveWindow() == window && lastFocus) SetFocus(lastFocus);
}

void DialogRecord::FocusOn(HWND control) {
  lastFocus = control;
  SetFocus(control);
}

void DialogRecord::RebuildAccelerators() {
  const int count = static_cast<int>(accelEntries.size());
  // CreateAcceleratorTableW needs at least one entry, so an empty list means no table.
  accelTable.Reset(count ? CreateAcceleratorTableW(accelEntries.data(), count) : nullptr);
}

SIZE DialogRecord::ClientUnits() const {
  RECT client{};
  GetClientRect(window, &client);
  return {PixelsToUnitsX(client.right), PixelsToUnitsY(client.bottom)};
}
