// Sending and posting any message to a window that a script names by its handle.
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/window_commands.h"
#include "builtins/system/windows/window_names.h"

namespace {

// A message such as WM_GETTEXT writes as many characters to the text as its 16-bit wParam says.
constexpr size_t kSmallestTextBlock = 65536;
constexpr UINT kNoticeTimeout = 5000;

bool MeansAllWindows(HWND window) { return window == HWND_BROADCAST || WindowNumber(window) == -1; }

bool IsReceiver(HWND window) { return MeansAllWindows(window) || IsWindow(window); }

// Nothing, with the error word set, when `receiver` is neither a window id nor a number.
template <class Char>
std::optional<int> SendText(BDS& bds, std::string_view receiver, UINT message, int wParam, TextView<Char> text) {
  const std::wstring name = Widen(receiver);
  if (!IsWinId(name) && !IsIntegerText(name)) return Fail(bds, Message::SendMessageInvalidWindow);
  const HWND window = IsWinId(name) ? ParseWinId(name) : WindowFromNumber(TextToInt(Trim(receiver)));
  if (!IsReceiver(window)) return 0;

  Text<Char> block(text);
  block.resize(std::max(block.size(), kSmallestTextBlock));
  const auto send = kIsWide<Char> ? SendMessageW : SendMessageA;
  return static_cast<int>(send(window, message, LOWORD(wParam), reinterpret_cast<LPARAM>(block.data())));
}

template <class Char>
void SendTextMessage(Call& call) {
  call.Return(SendText<Char>(call.bds, call.Text<char>(1), call.Int(2), call.Int(3), call.Text<Char>(4)).value_or(0));
}

const PostingBuiltinGroup kWindowMessageBuiltins = {
    {Keyword::SendMessageA, SendTextMessage<char>},
    {Keyword::SendMessageW, SendTextMessage<wchar_t>},
};

void RequestSend(IntControlCall& request) {
  request.Answer(
      SendText<char>(request.bds, request.Text(1), request.Int(2), request.Int(3), request.Text(4)).value_or(0));
}

void RequestPost(IntControlCall& request) {
  const HWND window = WindowFromNumber(request.Int(1));
  if (!IsReceiver(window)) return;
  request.Answer(PostCommand(request.bds, window, request.Int(2), LOWORD(request.Int(3)), request.Int(4)));
}

// Tells one window or all of them that a section of the settings, or a device, has changed.
template <UINT Notice>
void AnnounceChange(IntControlCall& request) {
  const HWND window = WindowFromNumber(request.Int(1));
  const auto subject = request.Text(2);
  if (!IsReceiver(window)) return request.Fail(Message::IntControlWindowNotFound);
  if (Notice == WM_DEVMODECHANGE && subject.empty()) return request.Fail(Message::IntControlDeviceNameMissing);

  DWORD_PTR result = 0;
  SendMessageTimeoutA(MeansAllWindows(window) ? HWND_BROADCAST : window, Notice, 0,
                      reinterpret_cast<LPARAM>(subject.c_str()), SMTO_ABORTIFHUNG, kNoticeTimeout, &result);
  request.Answer(static_cast<int>(result));
}

const IntControlGroup kWindowMessageRequests = {
    {22, RequestSend},
    {23, RequestPost},
    {59, AnnounceChange<WM_WININICHANGE>},
    {60, AnnounceChange<WM_DEVMODECHANGE>},
};

}  // namespace
