#include "core/diagnostics/debugger.h"

#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "core/script/pump.h"
#include "core/values/variables.h"
#include "resources/diagnostics_ids.h"

namespace {

constexpr int kStopInSkippedRegions = -1;
constexpr size_t kMaxInitialVariable = 255;
constexpr int kCornerPercent = 95;
constexpr DWORD kSettleTime = 20;

struct Debugger : AreaState {
  bool shownBefore = false;
  std::string previousLine;
  std::string initialVariable;
  std::optional<POINT> position;  // where the user left the dialog
};

struct Step {
  BDS& bds;
  std::string previousLine;
  std::string nextLine;
  Fate fate;
};

void Place(const Debugger& debugger, HWND dialog) {
  RECT frame;
  GetWindowRect(dialog, &frame);
  const POINT corner{MulDiv(GetSystemMetrics(SM_CXSCREEN), kCornerPercent, 100) - (frame.right - frame.left),
                     MulDiv(GetSystemMetrics(SM_CYSCREEN), kCornerPercent, 100) - (frame.bottom - frame.top)};
  const auto [x, y] = debugger.position.value_or(corner);
  SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

void Fill(const Step& step, HWND dialog) {
  BDS& bds = step.bds;
  Debugger& debugger = bds.State<Debugger>();
  SetControlText(dialog, IDOK, MessageText(Message::NextButton));
  SetControlText(dialog, IDCANCEL, MessageText(Message::CancelButton));
  SetControlText(dialog, IDC_DEBUG_RUN, MessageText(Message::RunButton));
  SetControlText(dialog, IDC_DEBUG_SHOW_VAR, MessageText(Message::ShowVarButton));
  SetControlText(dialog, IDC_DEBUG_NEXT_LABEL, MessageText(Message::NextStatement));
  Place(debugger, dialog);

  const bool first = !std::exchange(debugger.shownBefore, true);
  if (first) SetControlText(dialog, IDC_DEBUG_VARIABLE, debugger.initialVariable);
  SetControlText(dialog, IDC_DEBUG_PREVIOUS, first ? MessageText(Message::DebugInitialized) : step.previousLine);
  SetControlText(dialog, IDC_DEBUG_OUTCOME, StatementText(bds, ValueTypes::Hidden));
  if (const auto error = StatementError(bds, step.fate)) {
    MessageBeep(MB_OK);
    SetControlText(dialog, IDC_DEBUG_ERROR, error->headline);
  }
  SetControlText(dialog, IDC_DEBUG_NEXT, step.nextLine);
  RaiseDialog(bds, dialog);
}

// The field may still hold an earlier answer behind the name.
std::string_view VariableReference(std::string_view field) {
  bool inBrackets = false;
  for (size_t at = 0; at < field.size(); at += CharLength(field, at)) {
    if (field[at] == '[' || field[at] == ']') inBrackets = field[at] == '[';
    if (!inBrackets && (field[at] == '=' || field[at] == ' ')) return field.substr(0, at);
  }
  return field;
}

void ShowVariable(BDS& bds, HWND dialog) {
  const std::string name(VariableReference(Narrow(WindowText(GetDlgItem(dialog, IDC_DEBUG_VARIABLE)))));
  const auto value = GetVariableText(bds, name);
  SetControlText(dialog, IDC_DEBUG_VARIABLE,
                 value ? name + " = \"" + *value + '"' : name + ' ' + MessageText(Message::UnknownVariable));
}

void Obey(BDS& bds, HWND dialog, int command) {
  if (command == IDC_DEBUG_SHOW_VAR) return ShowVariable(bds, dialog);
  if (command != IDOK && command != IDC_DEBUG_RUN && command != IDCANCEL) return;
  if (command == IDC_DEBUG_RUN) bds.singleStep = 0;
  RECT frame;
  GetWindowRect(dialog, &frame);
  bds.State<Debugger>().position = {frame.left, frame.top};
  EndDialog(dialog, command != IDCANCEL);
}

void Debug(Call& call) {
  BDS& bds = call.bds;
  if (bds.singleStep == 0) ForgetPreviousLine(bds);
  call.Return(std::exchange(bds.singleStep, std::clamp(call.Int(1), -1, 1)));
  if (call.Has(2)) bds.State<Debugger>().initialVariable = Truncated(call.Text<char>(2), kMaxInitialVariable);
}

const BuiltinGroup kDebuggerBuiltins = {{Keyword::Debug, Debug}};

}  // namespace

INT_PTR CALLBACK DebugProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const Step* step = DialogState<Step>(dialog, message, lParam);
  if (!step) return FALSE;
  if (message == WM_INITDIALOG) CatchOutOfMemory(step->bds, [&] { Fill(*step, dialog); });
  if (message == WM_COMMAND) CatchOutOfMemory(step->bds, [&] { Obey(step->bds, dialog, LOWORD(wParam)); });
  return message == WM_INITDIALOG || message == WM_COMMAND;
}

bool DebugStep(BDS& bds, std::string_view nextLine, Fate fate) {
  Step step{bds, std::exchange(bds.State<Debugger>().previousLine, nextLine), std::string(nextLine), fate};
  if (bds.last.skipped && bds.singleStep != kStopInSkippedRegions) return true;

  if (NoOneToAnswer(bds, "Debug", nextLine)) return false;
  const Restorer pending(bds.error, Message::None);
  bool goesOn;
  {
    const InputUnblocked unblocked(bds);
    goesOn = ModalDialogBox(bds, L"DEBUG", bds.host.window, DebugProc, &step) != 0;
  }
  TimedMessageWait(bds, kSettleTime);
  PumpMessages(bds);
  SetCursor(bds.run.mouseCursor);
  return goesOn;
}

void ForgetPreviousLine(BDS& bds) { bds.State<Debugger>().previousLine.clear(); }
