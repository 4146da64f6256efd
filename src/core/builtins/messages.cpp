// Built-ins that tell the user something, and the settings of the boxes that do so.
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"

namespace {

constexpr size_t kMaxTitleLength = 2049;

template <class Char>
void ShowMessage(Call& call) {
  const ModalScope modal(call.bds, "SystemAsterisk");
  const TextView<Char> title = Truncated(call.Text<Char>(1), kMaxTitleLength);
  call.Return(ShowLongMessage(call.bds, call.bds.host.window, call.Text<Char>(2), title, MB_SETFOREGROUND) != 0);
}

template <class Char>
void Terminate(Call& call) {
  if (call.Int(1) == 0) return call.Return(1);
  const auto title = call.Text<Char>(2);
  const auto text = call.Text<Char>(3);
  if (!title.empty() || !text.empty()) {
    const ModalScope modal(call.bds, "SystemHand");
    ShowLongMessage(call.bds, call.bds.host.window, text, title, MB_SETFOREGROUND);
  }
  call.Fail(Message::StopRequested);
}

void DebugData(Call& call) {
  const auto title = call.Text<char>(1);
  const auto text = call.Text<char>(2);
  if (call.bds.settings.logMode) {
    EngineMessageBox(call.bds, nullptr, text, title);
    return;
  }
  const std::string label = MessageText(Message::DebugDataLabel);
  for (const char* piece : {label.c_str(), title.c_str(), " ", text.c_str(), "\r\n"}) OutputDebugStringA(piece);
}

void ButtonNames(Call& call) {
  const auto caption = [&](int position) {
    return std::wstring(Truncated(call.Text<wchar_t>(position), ButtonCaptions::kMaxLength));
  };
  call.bds.State<ButtonCaptions>().pending = {caption(1), caption(2)};
  call.Return(1);
}

void Sounds(Call& call) { call.Return(std::exchange(call.bds.settings.sounds, call.Int(1) != 0)); }

const PostingBuiltinGroup kMessageBuiltins = {
    {Keyword::ButtonNames, ButtonNames},
    {Keyword::DebugData, DebugData},
    {Keyword::Message, ByCallWidth<ShowMessage<char>, ShowMessage<wchar_t>>},
    {Keyword::Sounds, Sounds},
    {Keyword::Terminate, ByCallWidth<Terminate<char>, Terminate<wchar_t>>},
};

}  // namespace
