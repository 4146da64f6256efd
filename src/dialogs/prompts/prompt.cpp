#include "dialogs/prompts/prompt.h"

#include "builtins/system/int_control/int_control.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/modal.h"
#include "core/script/pump.h"

namespace {

enum Outcome { kFailed = -1, kCancelled, kAccepted };

constexpr DWORD kRepaintWait = 20;
constexpr int kSideMargins = 18;
constexpr int kButtonRowHeight = 42;

RECT PlaceInDialog(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void ChooseDialogFont(IntControlCall& request) {
  const int font = request.Int(1);
  const bool exact = font == Prompt::kTemplateFont || font == Prompt::kGuiFont;
  request.Answer(std::exchange(request.bds.settings.stdDialogFont, exact ? font : Prompt::kFixedListFont));
}

void ChooseDialogRectangle(IntControlCall& request) {
  request.bds.settings.stdDialogRect = {request.Int(1), request.Int(2), request.Int(3), request.Int(4)};
}

void UseGuiFont(IntControlCall& request) { request.Exchange(request.bds.settings.guiFontDialogs, 0, 1); }

const IntControlGroup kPromptRequests = {{28, ChooseDialogFont}, {52, UseGuiFont}, {63, ChooseDialogRectangle}};

}  // namespace

Failure CancelAndReleaseInput(BDS& bds) {
  BlockInput(FALSE);
  return Fail(bds, Message::Cancel);
}

bool TakeAllKeys(HWND dialog, UINT message, WPARAM wParam) {
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) SetFocus(dialog);
  if (message == WM_GETDLGCODE) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, DLGC_WANTALLKEYS | DLGC_WANTCHARS);
  return message == WM_ACTIVATE || message == WM_SETFOCUS || message == WM_GETDLGCODE;
}

bool Prompt::Ask(std::string_view kind, const wchar_t* templateName, DLGPROC procedure) {
  if (NoOneToAnswer(bds_, kind, title_)) return Fail(bds_, Message::Cancel);
  const INT_PTR outcome = [&] {
    const ModalScope modal(bds_);
    return ModalDialogBox(bds_, templateName, bds_.host.window, procedure, this);
  }();
  // The windows that the dialog covered get the time to repaint. Script code may run meanwhile.
  const Message error = std::exchange(bds_.error, Message::None);
  TimedMessageWait(bds_, kRepaintWait);
  PumpMessages(bds_);
  SetCursor(bds_.run.mouseCursor);

  if (outcome == kCancelled) return Fail(bds_, Message::Cancel);
  if (outcome == kAccepted) return true;
  return Fail(bds_, error == Message::None ? Message::DialogBoxWindowCreationFailed : error);
}

INT_PTR CALLBACK Prompt::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Prompt* prompt = DialogState<Prompt>(dialog, message, lParam);
  if (!prompt) return FALSE;
  prompt->dialog_ = dialog;
  const auto handled =
      CatchOutOfMemory(prompt->bds_, [&] { return std::optional(prompt->Handle(message, wParam, lParam)); });
  if (!handled) EndDialog(dialog, kFailed);
  return handled.value_or(true);
}

bool Prompt::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialize();
      return true;
    case WM_SIZE:
      if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) return false;
      Resize(LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(dialog_, nullptr, TRUE);
      return true;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Finish();
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog_, kCancelled);
      } else {
        Notify(LOWORD(wParam), HIWORD(wParam));
      }
      return true;
    default:
      return OtherMessage(message);
  }
}

void Prompt::Initialize() {
  SetDlgButtonNames(bds_, dialog_);
  SetWindowTextW(dialog_, title_.c_str());
  CenterWindowOnScreen(dialog_);
  Open();
  PlayEngineSound(bds_, "SystemQuestion");
  RaiseDialog(bds_, dialog_);
}

void Prompt::Finish() {
  Accept();
  EndDialog(dialog_, bds_.Failed() ? kFailed : kAccepted);
}

void Prompt::SetFont(int stockFont, std::initializer_list<int> ids) const {
  for (const int id : ids)
    SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(stockFont)), 0);
}

void Prompt::TakeChosenRectangle() const {
  constexpr int kWholeScreen = 1000;
  const RECT chosen = std::exchange(bds_.settings.stdDialogRect, {});
  if (chosen.right <= 0 || chosen.bottom <= 0) return;
  const auto pixels = [](int64_t part, int metric) {
    return static_cast<int>(std::clamp<int64_t>(part * GetSystemMetrics(metric) / kWholeScreen, INT16_MIN, INT16_MAX));
  };
  const int left = pixels(chosen.left, SM_CXSCREEN);
  const int top = pixels(chosen.top, SM_CYSCREEN);
  MoveWindow(dialog_, left, top, pixels(chosen.right, SM_CXSCREEN) - left, pixels(chosen.bottom, SM_CYSCREEN) - top,
             TRUE);
}

void Prompt::Stretch(int id, int dialogWidth, std::optional<int> height) const {
  const RECT place = PlaceInDialog(Control(id));
  MoveWindow(Control(id), place.left, place.top, dialogWidth - kSideMargins, height.value_or(place.bottom - place.top),
             TRUE);
}

void Prompt::PlaceButtons(int dialogWidth, int dialogHeight) const {
  const int shift = (dialogWidth - PlaceInDialog(Control(IDOK)).left - PlaceInDialog(Control(IDCANCEL)).right) / 2;
  for (const HWND button : {Control(IDOK), Control(IDCANCEL)}) {
    SetWindowPos(button, nullptr, PlaceInDialog(button).left + shift, dialogHeight - kButtonRowHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
