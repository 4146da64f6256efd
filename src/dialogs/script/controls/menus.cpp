// MENUBAR and MENUITEM. An item lies in the popup of the control that it names as its parent.
#include "base/key_names.h"
#include "core/values/conversion.h"
#include "dialogs/script/dialog_record.h"

namespace {

constexpr LONG kEitherSide = 1 << 25;

struct Caption {
  std::wstring text;
  std::optional<ACCEL> accelerator;
};

std::wstring KeyName(UINT key) {
  wchar_t name[MAX_PATH] = {};
  GetKeyNameTextW(static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16) | kEitherSide, name, MAX_PATH);
  return name;
}

// One character, or a name in braces.
std::optional<WORD> ParseKey(std::wstring_view key) {
  if (key.starts_with('{')) {
    if (!key.ends_with('}')) return std::nullopt;
    key = key.substr(1, key.size() - 2);
    if (const auto named = key.size() > 1 ? FindKeyByName(Narrow(key)) : std::nullopt) return *named & kKeySpecKey;
  }
  return key.size() == 1 ? std::optional<WORD>(UpperCase(key.front())) : std::nullopt;
}

// Adds the key of a text such as "^+S" to the caption.
bool AddAccelerator(Caption& caption, std::wstring keys) {
  std::erase_if(keys, IsBlank);
  ACCEL entry{FVIRTKEY};
  caption.text += '\t';
  size_t at = 0;
  for (; at < keys.size() && KeySpecModifier(keys[at]); ++at) {
    const KeySpec modifier = KeySpecModifier(keys[at]);
    entry.fVirt |= modifier == kKeySpecAlt ? FALT : modifier == kKeySpecCtrl ? FCONTROL : FSHIFT;
    caption.text += KeyName(modifier == kKeySpecAlt    ? VK_MENU
                            : modifier == kKeySpecCtrl ? VK_CONTROL
                                                       : VK_SHIFT) +
                    L"+";
  }
  const auto key = ParseKey(std::wstring_view(keys).substr(at));
  const std::wstring name = key ? KeyName(*key) : L"";
  if (name.empty()) return false;
  entry.key = *key;
  caption.text += name;
  caption.accelerator = entry;
  return true;
}

// A single backslash starts the accelerator; two stand for one.
std::optional<Caption> MenuAccelParse(std::wstring_view written) {
  Caption caption;
  for (size_t at = 0; at < written.size(); ++at) {
    if (written[at] == '\\' && !written.substr(at + 1).starts_with('\\')) {
      return AddAccelerator(caption, std::wstring(written.substr(at + 1))) ? std::optional(caption) : std::nullopt;
    }
    if (written[at] == '\\') ++at;
    caption.text += written[at];
  }
  return caption;
}

MENUITEMINFOW ItemAt(HMENU menu, int index) {
  MENUITEMINFOW info{.cbSize = sizeof info, .fMask = MIIM_ID | MIIM_DATA};
  GetMenuItemInfoW(menu, index, TRUE, &info);
  return info;
}

class MenuBar : public Control {
 public:
  using Control::Control;

  HANDLE Handle() const override { return popup.Get(); }

  bool Create() override {
    popup.Reset(CreateMenu());
    dialog.menuBarRows = 1;
    if (popup && SetMenu(dialog.window, popup.Get())) return true;
    return DialogErrorReport(bds, Message::DialogMenuCreationFailed, name);
  }
};

class MenuItem : public Control {
 public:
  using Control::Control;

  HANDLE Handle() const override { return menu_; }

  bool Create() override {
    // Only an item that is its own ancestor is asked a second time.
    if (std::exchange(started_, true)) return DialogErrorReport(bds, Message::DialogInvalidMenuParent, name);
    Control* parent = variable.empty() ? nullptr : dialog.FindNamed(variable);
    if (!parent && !variable.empty()) return DialogErrorReport(bds, Message::DialogMenuParentNotFound, variable);
    if (parent && parent->IsMenu() && !parent->Handle() && !parent->Create()) return false;
    if (!SetCaption(text)) return false;
    menu_ = PopupOf(parent);
    if (parent && parent->Is(ControlType::MenuBar) && Has(kMenuBreak)) ++dialog.menuBarRows;
    if (Update()) return true;
    return DialogErrorReport(bds, Message::DialogMenuCreationFailed, name);
  }

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::Title ? request.Answer(text) : Control::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Title) return Control::Set(request);
    const bool accepted = SetCaption(request.Text()) && Update();
    dialog.RebuildAccelerators();
    return request.Answer(accepted);
  }

  void OnCommand(int) override { dialog.Raise(DialogEvent::MenuItem, this); }

 private:
  WORD Id() const { return static_cast<WORD>(kFirstMenuId + position); }
  void ApplyStyle(uint32_t) override { Update(); }

  HMENU PopupOf(Control* parent) const {
    OwnedMenu& menu = parent ? parent->popup : dialog.contextMenu;
    if (!menu) {
      menu.Reset(CreatePopupMenu());
      if (parent && parent->kind == kind) static_cast<MenuItem*>(parent)->Update();
    }
    return menu.Get();
  }

  bool SetCaption(std::wstring_view written) {
    auto caption = MenuAccelParse(written);
    if (!caption) return DialogErrorReport(bds, Message::DialogInvalidMenuAcceleratorFound, Narrow(bds, written));
    text = std::move(caption->text);
    std::erase_if(dialog.accelEntries, [&](const ACCEL& entry) { return entry.cmd == Id(); });
    if (caption->accelerator)
      dialog.accelEntries.push_back({caption->accelerator->fVirt, caption->accelerator->key, Id()});
    return true;
  }

  MENUITEMINFOW Description() {
    MENUITEMINFOW info{.cbSize = sizeof info, .fMask = MIIM_ID | MIIM_DATA | MIIM_FTYPE | MIIM_STATE, .wID = Id()};
    info.fMask |= (Has(kMenuSeparator) ? 0 : MIIM_STRING) | (popup ? MIIM_SUBMENU : 0);
    info.fType = (Has(kMenuBreak) ? MFT_MENUBARBREAK : 0) | (Has(kMenuRadioMark) ? MFT_RADIOCHECK : 0) |
                 (Has(kMenuSeparator) ? MFT_SEPARATOR : 0);
    info.fState = (Has(kMenuChecked | kMenuRadioMark) ? MFS_CHECKED : 0) | (Has(kDisabled) ? MFS_DISABLED : 0);
    info.hSubMenu = popup.Get();
    info.dwItemData = static_cast<ULONG_PTR>(value);
    info.dwTypeData = text.data();
    return info;
  }

  // Makes the menu agree with the item: takes it out, changes it, or puts it behind all with no higher position.
  bool Update() {
    const int count = GetMenuItemCount(menu_);
    int index = 0;
    while (index < count && ItemAt(menu_, index).wID != Id()) ++index;
    const MENUITEMINFOW info = Description();
    bool done;
    if (index < count) {
      done = Has(kHidden) ? RemoveMenu(menu_, index, MF_BYPOSITION) : SetMenuItemInfoW(menu_, index, TRUE, &info);
    } else {
      for (index = 0; index < count && static_cast<int>(ItemAt(menu_, index).dwItemData) <= value;) ++index;
      done = Has(kHidden) || InsertMenuItemW(menu_, index, TRUE, &info);
    }
    if (dialog.menuBarRows > 0) DrawMenuBar(dialog.window);
    return done;
  }

  HMENU menu_ = nullptr;  // the one that the item lies in
  bool started_ = false;
};

}  // namespace

void DestroyMenuAlone(HMENU menu) {
  for (int index = GetMenuItemCount(menu); index > 0; --index) RemoveMenu(menu, index - 1, MF_BYPOSITION);
  DestroyMenu(menu);
}

bool DialogContextMenu(DialogRecord& dialog, HWND clicked, POINT point) {
  const bool byKeyboard = point.x == -1 && point.y == -1;
  if (byKeyboard && GetFocus()) clicked = GetFocus();
  if (RECT frame; byKeyboard && GetWindowRect(clicked, &frame)) point = {frame.left, frame.top};
  const Control* control = dialog.FindByWindow(clicked);
  const HMENU menu = control && control->popup ? control->popup.Get() : dialog.contextMenu.Get();
  if (menu) TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, dialog.window, nullptr);
  return menu;
}

constinit ControlFactory& MakeMenuBar = MakeControl<MenuBar>;
constinit ControlFactory& MakeMenuItem = MakeControl<MenuItem>;
