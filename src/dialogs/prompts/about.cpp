// The about box, for scripts and for the host.
#include "base/module.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/prompts/prompt.h"
#include "resources/prompts_ids.h"

namespace {

// Straight from the string table: a language file must not change what the engine says it is.
std::string EngineLine() {
  char name[MAX_PATH] = {};
  LoadStringA(EngineModule(), Number(Message::EngineNameAndVersion), name, sizeof name);
  return std::string(name) + " using QXDMC64I";
}

void Open(BDS& bds, HWND dialog) {
  SetWindowTextW(dialog, L"ORN About Box");
  SetControlText(dialog, IDC_ABOUT_VERSION, bds.host.versionText);
  SetControlText(dialog, IDC_ABOUT_NOTICE, bds.host.noticeLine);
  SetControlText(dialog, IDC_ABOUT_ENGINE, EngineLine());
  SetControlText(dialog, IDOK, MessageText(Message::OkButton));
  CenterWindowOnScreen(dialog);
  RaiseDialog(bds, dialog);
}

}  // namespace

ORN_API INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BDS* bds = DialogState<BDS>(dialog, message, lParam);
  if (!bds) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      CatchOutOfMemory(*bds, [&] { Open(*bds, dialog); });
      return FALSE;
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
      EndDialog(dialog, TRUE);
      return TRUE;
    default:
      return TakeAllKeys(dialog, message, wParam);
  }
}

int DoDllAbout(BDS* bds, HWND owner, int16_t mode, const char* versionLine, const char*, const char*,
               const char* noticeLine) {
  if (!bds) return 0;
  return CatchOutOfMemory(*bds, [&] {
    if (mode == ORN_ABOUT_SET_TEXTS) {
      bds->host.versionText = Truncated(CText(versionLine), kMaxPromptText);
      bds->host.noticeLine = Truncated(CText(noticeLine), kMaxPromptText);
    }
    if (mode != ORN_ABOUT_SHOW) return 0;
    if (NoOneToAnswer(*bds, KeywordIdentifier(Keyword::About), std::string_view())) return 1;
    const ModalScope modal(*bds);
    if (ModalDialogBox(*bds, L"NEWABOUT", owner, AboutProc, bds) <= 0) MessageBeep(MB_OK);
    return 1;
  });
}

namespace {

void About(Call& call) { call.Return(DoDllAbout(&call.bds, call.bds.host.window, ORN_ABOUT_SHOW, "", "", "", "")); }

const PostingBuiltinGroup kAboutBuiltins = {{Keyword::About, About}};

}  // namespace
