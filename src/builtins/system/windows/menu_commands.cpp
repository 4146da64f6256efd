#include "builtins/system/windows/menu_commands.h"

#include "builtins/system/input/send_keys.h"
#include "builtins/system/windows/command_bars.h"
#include "builtins/system/windows/foreground.h"
#include "builtins/system/windows/window_commands.h"
#include "builtins/system/windows/window_names.h"
#include "core/values/conversion.h"

namespace {

constexpr size_t kMaxMenuName = 2050;
constexpr int kDeepestMenu = 12;

enum MenuKind { kWindowMenu, kCommandBars };

std::wstring LettersAndDigits(std::wstring_view text, wchar_t end) {
  std::wstring kept(text.substr(0, text.find(end)));
  std::erase_if(kept, std::not_fn(IsCharAlphaNumericW));
  return kept;
}

std::wstring Caption(HMENU menu, int position) {
  std::wstring caption(GetMenuStringW(menu, position, nullptr, 0, MF_BYPOSITION) + 1, L'\0');
  caption.resize(GetMenuStringW(menu, position, caption.data(), static_cast<int>(caption.size()), MF_BYPOSITION));
  return caption;
}

int FindBelow(HMENU menu, const std::wstring& wanted, const std::wstring& captionsAbove, int level) {
  const int count = level <= kDeepestMenu ? GetMenuItemCount(menu) : 0;
  for (int position = 0; position < count; ++position) {
    const std::wstring captions = captionsAbove + Caption(menu, position);
    if (const HMENU submenu = GetSubMenu(menu, position)) {
      if (const int id = FindBelow(submenu, wanted, captions, level + 1); id != kNoMenuItem) return id;
    } else if (!(GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) &&
               CompareByLocale(LettersAndDigits(captions, '\t'), wanted, Case::Ignore) == 0) {
      return static_cast<int>(GetMenuItemID(menu, position));
    }
  }
  return kNoMenuItem;
}

void SendMenusTo(Call& call) {
  const HWND window = RequireWindow(call, 1, Message::WinActivateWindowNotFound, Search::OnePass);
  if (!window) return;
  WaitForKeyTarget(call.bds, window);
  ActivateWindow(call.bds, window);

  const HMENU menu = GetMenu(window);
  if (GetMenuItemCount(menu) <= 0) return call.Fail(Message::SendMenusToWindowMenuNotAccessible);
  const int id = FindMenuItemByPath(Widen(call.bds, call.Text<char>(2)), menu);
  if (id == kNoMenuItem) return call.Fail(Message::SendMenusToMenuItemNameNotFound);
  if (!PostCommand(call.bds, window, WM_COMMAND, static_cast<UINT>(id)))
    return call.Fail(Message::SendMenusToPostMessageFailed);
  call.Return(1);
}

void SendMenusToEx(Call& call) {
  BDS& bds = call.bds;
  if (call.Int(4) == kWindowMenu) return SendMenusTo(call);
  if (call.Int(4) != kCommandBars) return;

  if (!call.Text<char>(1).empty()) WinActivate(call);
  // The command runs even when the window is missing, and that error then stands.
  const Message activationError = std::exchange(bds.error, Message::None);
  const bool executed = ExecuteCommandBarPath(Widen(bds, call.Text<char>(3)), Widen(bds, call.Text<char>(2)));
  bds.error = executed ? activationError : Message::SendMenusToMenuItemNameNotFound;
  call.Return(executed);
}

const PostingBuiltinGroup kMenuCommandBuiltins = {{Keyword::SendMenusTo, SendMenusTo},
                                                  {Keyword::SendMenusToEx, SendMenusToEx}};

}  // namespace

int FindMenuItemByPath(std::wstring_view name, HMENU menu) {
  return FindBelow(menu, LettersAndDigits(name, '\\').substr(0, kMaxMenuName), {}, 1);
}
