// The Dialog built-in, which picks the engine for a definition's format, and the settings that all formats share.
#include "builtins/system/int_control/int_control.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/language/call.h"
#include "dialogs/dialog_fields.h"
#include "dialogs/script/dialog_record.h"
#include "dialogs/simple/version5.h"

namespace {

constexpr size_t kMaxDialogName = 19;
constexpr size_t kMaxFormatTag = 39;

// A result of 0 comes with the error word set, or with an exit request.
int DoDialog(BDS& bds, std::string_view name) {
  if (name.size() > kMaxDialogName) {
    DialogErrorReport(bds, Message::DialogDialogNameTooLong, name);
    return 0;
  }
  // With the name "Setup" in place, DlgVarText reads the variable SetupFormat. The outer dialog's
  // name comes back on every way out, so a dialog can run another from inside.
  const Restorer outerName(bds.State<DialogFields>().dlgName, name);
  const auto format = DlgVarText(bds, "Format");
  if (!format) {
    DialogErrorReport(bds, Message::DialogFormatVariableMissing);
    return 0;
  }
  // Spaces are ignored for the 6.x formats, so "KTRDLGED, 6.2" is accepted. The older formats are
  // compared below with the text as it stands, where such a space makes the format unsupported.
  std::string tag(Truncated(*format, kMaxFormatTag));
  std::erase(tag, ' ');
  if (EqualsNoCase(tag, "KTRDLGED,6.2")) return RunDialogV6(bds, DialogFormat::Named);
  if (EqualsNoCase(tag, "KTRDLGED,6.1")) return RunDialogV6(bds, DialogFormat::Numbered);

  // Placed after the 6.x formats, which therefore run in an automation object too. An unknown
  // format gets this error there rather than the one about its version.
  if (IsScriptEngineObject(bds)) {
    Fail(bds, Message::NotInScriptEngineObject);
    return 0;
  }
  if (EqualsNoCase(*format, "KTRDLGED,4.0") || EqualsNoCase(*format, "KTRDLGED,5.0")) return RunDialogV5(bds);
  Fail(bds, Message::DialogFormatVersionNotSupported);
  return 0;
}

void CallHostDialog(Call& call) {
  BDS& bds = call.bds;
  // The host's function receives the dialog's name and four empty strings. If the host has no such
  // function, the user sees a message box.
  if (const auto id = bds.names.FindHostId("dialog")) {
    CallExtenderFunction(bds, *id, call.Result(), {call.Text<char>(1).c_str(), "", "", "", ""});
    return;
  }
  ForceForegroundWindow(bds, bds.host.dialogOwner);
  EngineMessageBox(bds, bds.host.window, MessageText(Message::DialogNotFoundParentTable),
                   MessageText(Message::InternalError), MB_SETFOREGROUND);
}

void Dialog(Call& call) {
  BDS& bds = call.bds;
  DialogFields& fields = bds.State<DialogFields>();
  // Comes first, so a host that shows its own dialogs also handles a call whose second parameter
  // is 0.
  if (fields.hostDialogHook) return CallHostDialog(call);
  // The second parameter counts as 1 when left out. With 0 no dialog is shown, and the answer is
  // the close value that SetDialogFrame stores.
  if (call.Int(2, 1) == 0) return call.Return(bds.settings.dialogCloseValue);
  // A stock object belongs to the system and need not be deleted, so replacing the handle at each
  // call leaks nothing.
  fields.dlgFont = bds.settings.guiFontDialogs ? static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
  const Restorer outerOrigin(bds.dialogOrigin, bds.place);
  call.Return(DoDialog(bds, call.Text<char>(1)));
}

void SetDialogFrame(IntControlCall& request) {
  Settings& settings = request.bds.settings;
  request.Exchange(settings.dialogSysMenu, 0, INT_MAX);
  settings.dialogCloseValue = request.Int(2);
}

void LastDialogPosition(IntControlCall& request) {
  const Settings& settings = request.bds.settings;
  const int axis = request.Int(1);
  // Axis 1 is the horizontal position and 2 the vertical; any other number is answered with -1.
  request.Answer(axis == 1 ? settings.dlgLastX : axis == 2 ? settings.dlgLastY : -1);
}

const PostingBuiltinGroup kDialogBuiltins = {{Keyword::Dialog, Dialog}};
const IntControlGroup kDialogRequests = {{49, SetDialogFrame}, {75, LastDialogPosition}};

}  // namespace
