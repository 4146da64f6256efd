#include "builtins/files/overwrite.h"

#include "base/number_text.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/file_times.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/script/pump.h"
#include "resources/overwrite_dialog.h"

ORN_API INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

struct Button {
  int id;
  Message label;
  OverwriteAnswer answer;
};

constexpr Button kButtons[] = {
    {IDOK, Message::OverwriteButton, OverwriteAnswer::Overwrite},
    {IDC_OVERWRITE_ALL, Message::OverwriteAllButton, OverwriteAnswer::OverwriteAll},
    {IDC_USE_NEWER, Message::UseNewerButton, OverwriteAnswer::UseNewer},
    {IDC_USE_NEWER_ALL, Message::UseNewerAllButton, OverwriteAnswer::UseNewerAll},
    {IDC_USE_OLDER, Message::UseOlderButton, OverwriteAnswer::UseOlder},
    {IDC_USE_OLDER_ALL, Message::UseOlderAllButton, OverwriteAnswer::UseOlderAll},
    {IDC_SKIP_FILE, Message::SkipButton, OverwriteAnswer::Skip},
    {IDCANCEL, Message::CancelButton, OverwriteAnswer::Cancel},
};

struct ShownFile {
  std::wstring name;
  DirectoryEntry entry;
};

struct Question {
  BDS& bds;
  ShownFile source, target;
  OverwriteAnswer answer = OverwriteAnswer::Cancel;
};

void ShowFile(HWND dialog, int nameId, int detailsId, ShownFile file) {
  FitPathToControl(GetDlgItem(dialog, nameId), file.name);
  SetDlgItemTextW(dialog, nameId, file.name.c_str());
  const std::string details = FileDateTimeText(file.entry.written) + "   " + IntToText(file.entry.size) + " bytes";
  SetDlgItemTextA(dialog, detailsId, details.c_str());
}

void SetUp(HWND dialog, const Question& question) {
  CenterWindowOnScreen(dialog);
  SetWindowTextA(dialog, MessageText(Message::ConfirmFileReplace).c_str());
  SetDlgItemTextA(dialog, IDC_TARGET_LABEL, MessageText(Message::ReplaceFileLabel).c_str());
  SetDlgItemTextA(dialog, IDC_SOURCE_LABEL, MessageText(Message::WithFile).c_str());
  ShowFile(dialog, IDC_TARGET_NAME, IDC_TARGET_DETAILS, question.target);
  ShowFile(dialog, IDC_SOURCE_NAME, IDC_SOURCE_DETAILS, question.source);
  for (const Button& button : kButtons) SetDlgItemTextA(dialog, button.id, MessageText(button.label).c_str());

  PlayEngineSound(question.bds, "SystemExclamation");
  if (question.bds.settings.dialogActivationMethod > 0) ForceForegroundWindow(question.bds, dialog);
}

OverwriteAnswer AskUser(Question question) {
  BDS& bds = question.bds;
  if (NoOneToAnswer(bds, MessageText(Message::ConfirmFileReplace), std::string_view())) return OverwriteAnswer::Cancel;
  {
    const ModalScope scope(bds);
    ModalDialogBox(bds, L"FILEWARN", bds.host.window, OverwriteProc, &question);
  }
  PumpMessages(bds);
  SetCursor(bds.run.mouseCursor);
  return question.answer;
}

OverwriteDecision Decide(OverwriteAnswer answer, bool sourceIsOlder) {
  switch (answer) {
    case OverwriteAnswer::Overwrite:
    case OverwriteAnswer::OverwriteAll:
      return OverwriteDecision::GoAhead;
    case OverwriteAnswer::UseNewer:
    case OverwriteAnswer::UseNewerAll:
      return sourceIsOlder ? OverwriteDecision::Skip : OverwriteDecision::GoAhead;
    case OverwriteAnswer::UseOlder:
    case OverwriteAnswer::UseOlderAll:
      return sourceIsOlder ? OverwriteDecision::GoAhead : OverwriteDecision::Skip;
    case OverwriteAnswer::Cancel:
      return OverwriteDecision::Cancel;
    default:
      return OverwriteDecision::Skip;
  }
}

}  // namespace

INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Question* question = DialogState<Question>(dialog, message, lParam);
  if (!question) return FALSE;
  if (message == WM_INITDIALOG) {
    CatchOutOfMemory(question->bds, [&] { SetUp(dialog, *question); });
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (const auto* button = std::ranges::find(kButtons, LOWORD(wParam), &Button::id); button != std::end(kButtons)) {
    question->answer = button->answer;
    EndDialog(dialog, TRUE);
  }
  return TRUE;
}

OverwriteDecision ConfirmOverwrite(BDS& bds, OverwriteAnswer& answer, const std::wstring& source,
                                   const std::wstring& target) {
  if (answer == OverwriteAnswer::OverwriteAll) return OverwriteDecision::GoAhead;
  if (answer == OverwriteAnswer::Cancel) return OverwriteDecision::Cancel;

  const auto from = FindFirstEntry(source);
  if (!from) return OverwriteDecision::NoSource;
  const auto to = FindFirstEntry(target);
  if (!to) return OverwriteDecision::GoAhead;

  if (answer < OverwriteAnswer::OverwriteAll) answer = AskUser({bds, {source, *from}, {target, *to}});
  return Decide(answer, IsOlder(*from, *to));
}
