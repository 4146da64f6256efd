// The status-line text of the menu item that the user is pointing at.
#include "core/diagnostics/message_texts.h"
#include "core/values/variables.h"
#include "dialogs/host_menus/menu_title.h"
#include "orn/menus.h"

namespace {

constexpr UINT kMenuClosed = 0xFFFF;
constexpr int kMaxSearchDepth = 12;

struct Pointed {
  UINT item;
  UINT flags;
  HMENU menu;  // as the host gave it
  HMENU tree;  // where captions are looked for
};

struct StatusLine {
  int kind = ORN_STATUS_LINE_NO_ENGINE;
  std::string text;
};

std::wstring Caption(HMENU menu, UINT item, UINT how) {
  std::wstring caption(std::max(0, GetMenuStringW(menu, item, nullptr, 0, how)), L'\0');
  if (!caption.empty()) GetMenuStringW(menu, item, caption.data(), static_cast<int>(caption.size()) + 1, how);
  return caption;
}

std::wstring PopupCaption(HMENU tree, HMENU popup, int depth = 1) {
  for (int position = 0; position < GetMenuItemCount(tree); ++position) {
    const HMENU branch = GetSubMenu(tree, position);
    if (branch && branch == popup) return Caption(tree, position, MF_BYPOSITION);
    if (!branch || depth == kMaxSearchDepth) continue;
    if (std::wstring caption = PopupCaption(branch, popup, depth + 1); !caption.empty()) return caption;
  }
  return {};
}

// Empty for an item that has no caption.
std::string MenuItemStatusText(const Pointed& at) {
  const bool popup = at.flags & MF_POPUP;
  const std::string caption = Narrow(popup ? PopupCaption(at.tree, at.menu) : Caption(at.tree, at.item, MF_BYCOMMAND));
  if (caption.empty()) return {};
  const std::string suffix = MessageText(popup ? Message::PopupMenuLabel : Message::MenuItemLabel);
  std::string text = "\"";
  text.append(TrimRight<char>(caption.substr(0, caption.find('\t'))));
  text.append(suffix.starts_with(' ') ? "\"" : "\" ").append(suffix);
  std::erase(text, '&');  // never the second byte of a character
  return text;
}

StatusLine SystemStatus(const Pointed& at) {
  constexpr UINT kCommandBits = 31;
  if (!(at.flags & MF_POPUP)) {
    if (at.item == 0) return {ORN_STATUS_LINE_NOTHING};
    std::string hint = MessageText(static_cast<Message>(Number(Message::HintSize) + (at.item >> 4 & kCommandBits)));
    if (!hint.empty()) return {ORN_STATUS_LINE_TEXT, std::move(hint)};
  }
  return {ORN_STATUS_LINE_SYSTEM_CAPTION, MenuItemStatusText(at)};
}

// The item word has only 16 bits, so the popup's whole handle is tried as well.
StatusLine PopupStatus(BDS& bds, const Pointed& at, int menuIndex) {
  for (const uintptr_t number : {uintptr_t{at.item}, reinterpret_cast<uintptr_t>(at.menu)}) {
    const auto text = GetVariableText(bds, StatusVariableName(StatusKind::Popup, menuIndex, number));
    if (text) return {ORN_STATUS_LINE_TEXT, *text};
  }
  return {ORN_STATUS_LINE_POPUP_CAPTION, MenuItemStatusText(at)};
}

StatusLine CommandStatus(BDS& bds, const Pointed& at, int menuIndex, bool fromFile) {
  if (fromFile) {
    const auto text = GetVariableText(bds, StatusVariableName(StatusKind::Command, menuIndex, at.item));
    return {ORN_STATUS_LINE_TEXT, text ? *text : MenuItemStatusText(at)};
  }
  const std::string caption = at.item == 0 ? "" : MenuItemStatusText(at);
  return {caption.empty() ? ORN_STATUS_LINE_NOTHING : ORN_STATUS_LINE_FOREIGN_CAPTION, caption};
}

}  // namespace

int MenuSelectProcessing(HGLOBAL engine, HWND window, uint32_t itemWord, HMENU menu, int firstId, int lastId,
                         char* buffer, int size, const MenuFileRecord* record, int useGivenMenu) {
  const EngineAccess bds(engine);
  if (!bds || !bds.HasVariables() || !record) return ORN_STATUS_LINE_NO_ENGINE;
  const WORD item = LOWORD(itemWord);
  const WORD flags = HIWORD(itemWord);
  const StatusLine line = CatchOutOfMemory(*bds, [&]() -> StatusLine {
    if (flags == kMenuClosed && item == 0) return {ORN_STATUS_LINE_MENU_CLOSED};
    if (flags & MF_SYSMENU) return SystemStatus({item, flags, menu, GetSystemMenu(window, FALSE)});
    const Pointed at{item, flags, menu, useGivenMenu ? menu : GetMenu(window)};
    if (flags & MF_POPUP) return PopupStatus(*bds, at, record->index);
    return CommandStatus(*bds, at, record->index, item >= firstId && item <= lastId);
  });
  if (buffer && size > 0) XStrCopy({buffer, static_cast<size_t>(size)}, line.text);
  return line.kind;
}
