// Building a host's menus, hot keys and status texts from a menu file.
#include "base/paths.h"
#include "core/values/variables.h"
#include "dialogs/host_menus/menu_file.h"
#include "dialogs/host_menus/menu_title.h"

namespace {

constexpr Message kPopupFailed[] = {Message::MenuFirstPopupFailed, Message::MenuSecondPopupFailed,
                                    Message::MenuThirdPopupFailed};

struct LoadRequest {
  int firstId;
  int lastId;
  MenuFileRecord& record;
  MenuHotkeyTable* hotkeys;
  intptr_t mode;
};

// An entry joins its menu only when it is known to be complete, so a fault leaves no half-built popup behind.
class MenuBuilder {
 public:
  MenuBuilder(BDS& bds, const MenuFile& file, const LoadRequest& request, HMENU root)
      : bds_(bds), file_(file), request_(request), root_(root), nextId_(request.firstId) {}

  void Build(const MenuOutline& outline) {
    const bool built = std::ranges::all_of(outline.entries, [&](const MenuEntry& entry) { return Begin(entry); });
    if (built && outline.fault == Message::None) CompleteFrom(0);
    if (built && outline.fault != Message::None) Refuse(outline.fault, outline.faultyLine);
    request_.record.lastId = static_cast<int16_t>(nextId_ - 1);
  }

 private:
  struct Pending {
    const MenuEntry* entry;
    UniqueMenu popup;
  };

  bool Begin(const MenuEntry& entry) {
    if (!CompleteFrom(entry.level)) return false;
    UniqueMenu popup(entry.isPopup ? CreatePopupMenu() : nullptr);
    if (entry.isPopup && !popup) return Refuse(kPopupFailed[entry.level], entry.line);
    pending_.push_back({&entry, std::move(popup)});
    return true;
  }

  // Appends the pending entries of this level and below, the deepest first.
  bool CompleteFrom(size_t level) {
    while (pending_.size() > level) {
      Pending item = std::move(pending_.back());
      pending_.pop_back();
      if (!AddMenuFileItem(item, pending_.empty() ? root_ : pending_.back().popup.Get())) return false;
    }
    return true;
  }

  bool AddMenuFileItem(Pending& item, HMENU menu) {
    const MenuEntry& entry = *item.entry;
    if (!entry.isPopup && nextId_ > request_.lastId) return file_.MenuErrorBox(Message::MenuTooManyItems);
    const MenuTitle title(entry);
    if (title.separatorBefore && !AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) {
      return Refuse(Message::MenuNeedCodeOrTopTitle, entry.line);
    }
    const bool inBar = request_.mode != ORN_MENU_NEW_POPUP;
    const UINT column = title.startsColumn && (inBar || entry.level == 0) ? MF_MENUBARBREAK : 0;
    const bool added = entry.isPopup ? AddPopup(menu, column, title, item.popup)
                                     : AddCommand(menu, column, title, !inBar || entry.level > 0);
    return added || Refuse(Message::MenuFirstPopupFailed, entry.line);
  }

  bool AddPopup(HMENU menu, UINT flags, const MenuTitle& title, UniqueMenu& popup) {
    const auto handle = reinterpret_cast<uintptr_t>(popup.Get());
    if (!AppendMenuW(menu, flags | MF_POPUP, handle, Widen(title.text).c_str())) return false;
    popup.Release();
    SetStatus(StatusKind::Popup, handle, title);
    return true;
  }

  bool AddCommand(HMENU menu, UINT flags, const MenuTitle& title, bool withTab) {
    const auto id = static_cast<UINT>(nextId_++);
    MenuHotkeyTable* table = request_.hotkeys;
    if (table && table->count < ORN_MAX_MENU_HOTKEYS && !title.Hotkey().empty()) {
      table->entries[table->count++] = {title.HotkeyWord(), static_cast<uint16_t>(id)};
    }
    SetStatus(StatusKind::Command, id, title);
    const bool hidden = title.text.starts_with('@');
    return hidden || AppendMenuW(menu, flags, id, Widen(title.CommandCaption(withTab)).c_str());
  }

  void SetStatus(StatusKind kind, uintptr_t number, const MenuTitle& title) {
    if (title.status) SetVariable(bds_, StatusVariableName(kind, request_.record.index, number), *title.status);
  }

  bool Refuse(Message fault, std::string_view line) const {
    file_.MenuErrorBox(fault);
    file_.ShowLine(Message::MenuUnexpectedLine, line);
    return false;
  }

  BDS& bds_;
  const MenuFile& file_;
  const LoadRequest& request_;
  HMENU root_;
  int64_t nextId_;
  std::vector<Pending> pending_;  // one for each level
};

// A file that is found nowhere else is expected beside the host program.
std::string LocateMenuFile(std::string_view name) {
  const std::wstring wide = Widen(name);
  const std::wstring program = ModuleFileName(nullptr);
  return Narrow(LocateFile(wide).value_or(JoinPath(SplitPath(program).folder, wide)));
}

HMENU Load(BDS& bds, MenuFile& file, const LoadRequest& request) {
  MenuFileRecord& record = request.record;
  record.lastId = 0;
  if (record.index == 0 && request.hotkeys) request.hotkeys->count = 0;
  const std::string path = LocateMenuFile(MenuFile::PathOf(record));
  if (XStrCopy(record.path, path) < path.size() || !file.Open(record)) {
    return file.MenuErrorBox(Message::MenuFileOpenFailed);
  }
  std::tie(record.date, record.time) = file.Stamp();
  const auto text = file.Read(Message::MenuFileReadError);
  if (!text) return nullptr;

  UniqueMenu made;
  const bool isNew = request.mode == ORN_MENU_NEW_POPUP || request.mode == ORN_MENU_NEW_BAR;
  if (isNew) made.Reset(request.mode == ORN_MENU_NEW_BAR ? CreateMenu() : CreatePopupMenu());
  const HMENU root = isNew ? made.Get() : reinterpret_cast<HMENU>(request.mode);
  if (!root) return file.MenuErrorBox(Message::MenuBarNotCreated);
  DropVariables(bds, "%");
  MenuBuilder(bds, file, request, root).Build(ReadMenuOutline(*text));
  made.Release();
  return root;
}

}  // namespace

HMENU LoadStandardMenu(HGLOBAL engine, HWND owner, int firstId, int lastId, MenuFileRecord* record, const char* title,
                       MenuHotkeyTable* hotkeys, intptr_t mode) {
  const EngineAccess bds(engine);
  if (!bds || !bds.HasVariables() || !record) return nullptr;
  MenuFile file(*bds, owner, title);
  return file.Guarded(Message::MenuBuildNoMemory,
                      [&] { return Load(*bds, file, {firstId, lastId, *record, hotkeys, mode}); });
}
