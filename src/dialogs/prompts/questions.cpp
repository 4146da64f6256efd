// The message boxes that the user can cancel.
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/prompts/prompt.h"

namespace {

template <class Char>
int ShowQuestion(Call& call, UINT style) {
  const TextView<Char> title = Truncated(call.Text<Char>(1), kMaxPromptText);
  if (NoOneToAnswer(call.bds, KeywordIdentifier(call.Id()), title)) return IDCANCEL;
  const ModalScope modal(call.bds, "SystemQuestion");
  return ShowLongMessage(call.bds, call.bds.host.window, call.Text<Char>(2), title, style | MB_SETFOREGROUND);
}

template <class Char>
void Pause(Call& call) {
  call.Return(1);
  if (ShowQuestion<Char>(call, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) call.Fail(Message::Cancel);
}

void AskYesNo(Call& call) {
  const int button = ShowQuestion<wchar_t>(call, MB_YESNOCANCEL | MB_ICONQUESTION);
  call.Return(button == IDYES);
  if (button == IDCANCEL) CancelAndReleaseInput(call.bds);
}

const PostingBuiltinGroup kQuestionBuiltins = {
    {Keyword::AskYesNo, AskYesNo},
    {Keyword::Pause, ByCallWidth<Pause<char>, Pause<wchar_t>>},
};

}  // namespace
