#include "core/diagnostics/error_dialog.h"

#include "base/item_list.h"
#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/call_stack.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/diagnostics/support_page.h"
#include "core/language/functions.h"
#include "resources/diagnostics_ids.h"

namespace {

constexpr size_t kMaxOwnerTitle = 500;
constexpr int kWithoutMarkers = -1;
constexpr int kDecodedText = 0;

// Copies, because callbacks can run while the dialog is open.
struct ShownError {
  BDS& bds;
  std::string message;
  std::string context;
  std::string info;
  LineOrigin origin;
  bool hasPlace;
  bool hasBrowser;

  std::string LineNumber() const { return hasPlace ? IntToText(origin.line) : ""; }
};

bool HasPlace(const BDS& bds) { return bds.place.script && bds.place.lineOffset >= 0; }

// Where the failing line came from; without a line, the file that runs.
LineOrigin PlaceOf(const BDS& bds) {
  return HasPlace(bds) ? OriginOf(bds, bds.place) : LineOrigin{.file = bds.ScriptFileName()};
}

// The additional text's lines, without their indents, the empty lines and the rules between its parts.
std::string OneLine(std::string_view text) {
  std::vector<std::string_view> words;
  for (const std::string_view line : SplitItems<char>(text, "\n")) {
    const std::string_view word = Trim<char>(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    if (word != "\xA0" && word.find_first_not_of('-') != std::string_view::npos) words.push_back(word);
  }
  return JoinItems<char>(words, " ");
}

void Present(BDS& bds, HWND dialog) {
  CenterWindowOnScreen(dialog);
  RaiseDialog(bds, dialog);
  SetFocus(GetDlgItem(dialog, IDOK));
}

void FillTraceback(const ShownError& error, HWND dialog) {
  const auto add = [dialog](const std::string& row) {
    SendDlgItemMessageW(dialog, IDC_STACK_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(row).c_str()));
  };
  BDS& bds = error.bds;
  SetWindowTextW(dialog, Widen(MessageText(Message::TracebackTitle)).c_str());
  SendDlgItemMessageW(dialog, IDC_STACK_LIST, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)),
                      FALSE);
  add(DisplayRow("#", "Type", "Line#", "Error Line", "Source File"));
  add("");
  std::ranges::for_each(StackRows(bds, StackForm::Display), add);
  add(DisplayRow(IntToText(bds.structures.Depth() + 1), "<error>", error.LineNumber(), error.context,
                 error.origin.file));
  SetDlgButtonNames(bds, dialog);
  PlayEngineSound(bds, "SystemAsterisk");
  Present(bds, dialog);
}

INT_PTR CALLBACK TracebackDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const ShownError* error = DialogState<ShownError>(dialog, message, lParam);
  if (message == WM_INITDIALOG) CatchOutOfMemory(error->bds, [&] { FillTraceback(*error, dialog); });
  return message == WM_COMMAND && LOWORD(wParam) != IDC_STACK_LIST && EndDialog(dialog, IDOK);
}

void SetFittedText(HWND dialog, int id, std::string_view text) {
  std::wstring fitted = Widen(text);
  FitPathToControl(GetDlgItem(dialog, id), fitted);
  SetDlgItemTextW(dialog, id, fitted.c_str());
}

void ShowPlace(const ShownError& error, HWND dialog) {
  const BDS& bds = error.bds;
  const LineOrigin& origin = error.origin;
  const std::string in = MessageText(Message::WordIn) + ' ';
  const std::string of = ' ' + MessageText(Message::WordOf) + ' ';
  const bool inFunction = bds.place.function >= 0;
  const std::string routine =
      inFunction ? MessageText(Message::WordRoutine) + " \"" + FunctionName(bds, bds.place.function) + '"' : "";
  const bool marked = origin.includeIndex != kWithoutMarkers;

  std::string place = MessageText(origin.includeIndex == kDecodedText ? Message::NearLine : Message::OnLine);
  place += ' ' + error.LineNumber();
  if (!marked && inFunction) place += of + routine;
  if (marked && !origin.file.empty()) place += of + origin.file;
  SetFittedText(dialog, IDC_ERROR_PLACE, error.hasPlace ? place : in + origin.file);

  const std::string& within = origin.file.empty() ? routine : origin.file;
  if (!marked && !within.empty()) SetFittedText(dialog, IDC_ERROR_FILE, in + within);
}

void FillErrorDialog(const ShownError& error, HWND dialog) {
  BDS& bds = error.bds;
  const std::string label = MessageText(Message::ErrorLabel);
  SetWindowTextW(dialog, (Widen(label) + L"  " + WindowText(bds.host.window).substr(0, kMaxOwnerTitle)).c_str());
  SetControlText(dialog, IDC_ERROR_LABEL, label);
  SetControlText(dialog, IDC_ERROR_SCRIPT, bds.ScriptFileName());
  SetControlText(dialog, IDC_ERROR_MESSAGE, error.message);
  ShowPlace(error, dialog);
  SetControlText(dialog, IDC_ERROR_LINE, error.context);
  SetControlText(
      dialog, IDC_ERROR_VERSION,
      bds.host.versionText + '\n' + MessageText(Message::OrnVersion) + ' ' + MessageText(Message::EngineVersion));

  SetControlText(dialog, IDC_ERROR_MORE_INFO, MessageText(Message::MoreInfoButton));
  SetControlText(dialog, IDC_ERROR_TRACEBACK, MessageText(Message::TracebackButton));
  SetControlText(dialog, IDC_ERROR_SUPPORT, MessageText(Message::SupportPageButton));
  if (GetDlgItem(dialog, IDCANCEL)) {
    SetControlText(dialog, IDOK, MessageText(Message::ContinueButton));
    SetControlText(dialog, IDCANCEL, MessageText(Message::ExitButton));
  } else {
    SetDlgButtonNames(bds, dialog);
  }
  if (!error.hasBrowser) ShowWindow(GetDlgItem(dialog, IDC_ERROR_SUPPORT), SW_HIDE);
  EnableWindow(GetDlgItem(dialog, IDC_ERROR_MORE_INFO), !error.info.empty());
  Present(bds, dialog);
}

void Obey(ShownError& error, HWND dialog, int command) {
  switch (command) {
    case IDC_ERROR_LINE:
      return;
    case IDC_ERROR_MORE_INFO:
      if (error.info.empty()) return;
      EngineMessageBox(error.bds, dialog, error.info, MessageText(Message::MoreInfoTitle), MB_ICONEXCLAMATION);
      return;
    case IDC_ERROR_TRACEBACK: {
      const ModalScope modal(error.bds);
      ModalDialogBox(error.bds, L"STACKINFO", dialog, TracebackDlgProc, &error);
      ForceForegroundWindow(error.bds, dialog);
      return;
    }
    default:
      EndDialog(dialog, command);
  }
}

}  // namespace

INT_PTR CALLBACK ErrorMsgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ShownError* error = DialogState<ShownError>(dialog, message, lParam);
  if (!error) return FALSE;
  if (message == WM_INITDIALOG) CatchOutOfMemory(error->bds, [&] { FillErrorDialog(*error, dialog); });
  if (message == WM_COMMAND) CatchOutOfMemory(error->bds, [&] { Obey(*error, dialog, LOWORD(wParam)); });
  return message == WM_COMMAND;
}

std::string ErrorPlaceLines(const BDS& bds) {
  const LineOrigin origin = PlaceOf(bds);
  std::string lines = "File: " + origin.file + "\r\n";
  if (origin.line > 0) lines += "Line: " + IntToText(origin.line) + "\r\n";
  if (bds.place.function >= 0) lines += "Function: " + FunctionName(bds, bds.place.function) + "\r\n";
  if (!bds.errors.info.empty()) lines += "More Error Information: " + OneLine(bds.errors.info) + "\r\n";
  return lines;
}

bool RunErrorDialog(BDS& bds, std::string_view message, std::string_view context, Choice choice) {
  const auto browser = bds.settings.webHelpOption ? GetBrowserCommand() : std::nullopt;
  ShownError error{.bds = bds,
                   .message = std::string(message),
                   .context = std::string(context),
                   .info = bds.errors.info,
                   .origin = PlaceOf(bds),
                   .hasPlace = HasPlace(bds),
                   .hasBrowser = browser.has_value()};

  const Restorer pending(bds.error, Message::None);
  const ModalScope modal(bds, "SystemHand");
  const INT_PTR answer = ModalDialogBox(bds, choice == Choice::StopOnly ? L"ERRORMSG" : L"ERRORMSGB", bds.host.window,
                                        ErrorMsgProc, &error);
  if (answer == IDC_ERROR_SUPPORT) OpenUrl(bds, browser.value_or(""), bds.settings.webHelpAddress);
  return choice == Choice::ContinueOrExit && answer == IDOK;
}
