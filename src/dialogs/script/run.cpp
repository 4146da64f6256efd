// The life of a script dialog's window.
#include "automation/container/host_window.h"
#include "base/module.h"
#include "builtins/system/input/held_input.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/modal.h"
#include "core/hooks.h"
#include "dialogs/prompts/prompt.h"
#include "dialogs/script/dialog_record.h"

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_3DLOOK;
constexpr int kFullFrameStyle = 4;
constexpr int kPointerScale = 65535;

bool CreateDialogWindow(DialogRecord& dialog) {
  DWORD style = kDialogStyle;
  DWORD extendedStyle = 0;
  Place place = dialog.place;
  place.height += GetSystemMetrics(SM_CYCAPTION);
  if (HasSystemMenu(dialog.bds)) {
    style |= kSystemMenuStyles;
    extendedStyle |= WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    dialog.frameStyle = kFullFrameStyle;
  }
  if (dialog.resizable) {
    style |= WS_THICKFRAME;
    extendedStyle |= WS_EX_WINDOWEDGE;
    place.width += 2 * (GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME));
    place.height += 2 * (GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYDLGFRAME));
  }
  dialog.window =
      CreateWindowExW(extendedStyle, kScriptDialogClass.Name(), dialog.caption.c_str(), style, place.x, place.y,
                      place.width, place.height, dialog.bds.host.window, nullptr, EngineModule(), nullptr);
  if (!dialog.window) return DialogErrorReport(dialog.bds, Message::DialogBoxWindowCreationFailed);
  SetWindowLongPtrW(dialog.window, DWLP_USER, reinterpret_cast<LONG_PTR>(&dialog));
  if (HasSystemMenu(dialog.bds)) SetHostIcon(dialog.window);
  return true;
}

int DialogMenuBarHeight(const DialogRecord& dialog) {
  if (dialog.menuBarRows == 0) return 0;
  DrawMenuBar(dialog.window);
  MENUBARINFO bar{.cbSize = sizeof bar};
  const bool measured = GetMenuBarInfo(dialog.window, OBJID_MENU, 0, &bar) && bar.rcBar.bottom > bar.rcBar.top;
  return measured ? bar.rcBar.bottom - bar.rcBar.top : GetSystemMetrics(SM_CYMENU) * dialog.menuBarRows;
}

// Makes the window taller, and centres it, on whole dialog units, when it does not fit where it is.
void FitOnScreen(const DialogRecord& dialog, int addedHeight) {
  RECT frame;
  GetWindowRect(dialog.window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top + addedHeight;
  MoveWindow(dialog.window, frame.left, frame.top, width, height, FALSE);
  const bool unplaced = dialog.place.x == DialogRecord::kCentered || dialog.place.y == DialogRecord::kCentered;
  if (!unplaced && IsWhollyOnScreen(dialog.window)) return;
  MoveWindow(dialog.window, UnitsToPixelsX(PixelsToUnitsX((GetSystemMetrics(SM_CXSCREEN) - width) / 2)),
             UnitsToPixelsY(PixelsToUnitsY((GetSystemMetrics(SM_CYSCREEN) - height) / 2)), width, height, FALSE);
}

bool CreateControls(DialogRecord& dialog) {
  DlgGroupBoxOrder(dialog);
  for (Control* control : dialog.controls) {
    if (!control->Handle() && (!control->Create() || dialog.bds.Failed())) return false;
  }
  for (Control* control : dialog.controls) control->Finish();
  dialog.RebuildAccelerators();
  return !dialog.bds.Failed();
}

void SetFirstFocus(DialogRecord& dialog) {
  dialog.Find([](Control& control) { return control.IsUsable() && control.TakeFirstFocus(); });
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  BOOL snap = FALSE;
  SystemParametersInfoW(SPI_GETSNAPTODEFBUTTON, 0, &snap, 0);
  if (const Control* button = FramedButton(dialog); button && snap) MovePointerTo(*button);
}

// False when the dialog is not to be shown.
bool Prepare(DialogRecord& dialog) {
  if (!CreateDialogWindow(dialog) || !CreateControls(dialog)) return false;
  FitOnScreen(dialog, DialogMenuBarHeight(dialog));
  PlayEngineSound(dialog.bds, "SystemQuestion");
  RaiseDialog(dialog.bds, dialog.window);
  SetFirstFocus(dialog);
  dialog.reportedSize = dialog.ClientUnits();
  return dialog.InvokeCallback(DialogEvent::Init, nullptr, Value(dialog.bds), Value(dialog.bds)) != Outcome::Closing;
}

bool DlgPreTranslateMessage(const DialogRecord& dialog, MSG& message) {
  if (dialog.accelTable && TranslateAcceleratorW(dialog.window, dialog.accelTable.Get(), &message)) return true;
  const bool isInput = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
  if (!isInput) return false;
  const Control* focused = dialog.FindByWindow(GetFocus());
  if (focused && focused->Is(ControlType::ComControl) &&
      SendMessageW(focused->window, kOfferKeyMessage, 0, reinterpret_cast<LPARAM>(&message)) == 1) {
    return true;
  }
  return IsDialogMessageW(dialog.window, &message);
}

void Run(DialogRecord& dialog) {
  BDS& bds = dialog.bds;
  ForceForegroundWindow(bds, bds.host.dialogOwner);
  const HWND owner = bds.host.window;
  const bool disablesOwner =
      (IsScriptEngineObject(bds) || kScriptDialogClass.IsClassOf(owner)) && IsWindowEnabled(owner);
  if (disablesOwner) EnableWindow(owner, FALSE);
  const Finally cleanUp([&] {
    dialog.closing = true;
    if (dialog.window) DestroyWindow(dialog.window);
    if (!disablesOwner) return;
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  });

  // A definition and an initialising procedure fail in the same way whether or not someone is there to answer.
  if (!Prepare(dialog) || NoOneToAnswer(bds, KeywordIdentifier(Keyword::Dialog), dialog.caption)) return;
  dialog.dlgResult = bds.settings.dialogCloseValue;
  ShowWindow(dialog.window, SW_SHOW);
  DialogMessageLoop(bds, dialog, [&](MSG& message) { return DlgPreTranslateMessage(dialog, message); });
}

}  // namespace

void MovePointerTo(const Control& control) {
  const Place bounds = control.Bounds();
  RECT frame;
  GetWindowRect(control.window, &frame);
  POINT center{bounds.x + bounds.width / 2, bounds.y + (frame.bottom - frame.top) / 2};
  ClientToScreen(control.dialog.window, &center);
  EmitMouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                 MulDiv(center.x, kPointerScale, GetSystemMetrics(SM_CXSCREEN)),
                 MulDiv(center.y, kPointerScale, GetSystemMetrics(SM_CYSCREEN)));
}

int RunDialogV6(BDS& bds, DialogFormat format) {
  DialogRecord dialog(bds, format);
  {
    const InputUnblocked unblocked(bds);
    if (ParseDialog(dialog)) Run(dialog);
  }
  bds.State<ButtonCaptions>().Take();
  if (dialog.closingError != Message::None) bds.error = dialog.closingError;
  if (dialog.dlgResult == 0 && !bds.Failed()) CancelAndReleaseInput(bds);
  return dialog.dlgResult;
}
