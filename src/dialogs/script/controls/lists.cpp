// ITEMBOX, FILELISTBOX and DROPLISTBOX.
#include "base/number_text.h"
#include "core/diagnostics/controls.h"
#include "core/values/conversion.h"
#include "dialogs/file_list_box.h"
#include "dialogs/list_control.h"
#include "dialogs/script/dialog_record.h"

namespace {

class ItemList : public Control {
 public:
  using Control::Control;

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::Items ? request.Answer(Items().AllItems()) : Control::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    switch (request.property) {
      case Property::Items:
        return request.Answer(Items().Fill(request.Text()));
      case Property::AddItem:
        return request.Answer(Items().Add(request.Text()) >= 0);
      case Property::RemoveItem: {
        const int index = Items().Find(request.Text());
        return request.Answer(index != ListControl::kNone && Items().Remove(index));
      }
      default:
        return Control::Set(request);
    }
  }

 protected:
  ListControl Items() const {
    return ListControl(window, Is(ControlType::DropListBox) ? ListControl::Kind::ComboBox : ListControl::Kind::ListBox);
  }

  void FillFromVariable() {
    if (const auto content = ReadVariable()) {
      Items().Fill(*content);
    } else if (!variable.empty()) {
      Items().FillWithUndefined(Widen(bds, variable));
    }
  }
};

class ListBox : public ItemList {
 public:
  using ItemList::ItemList;

  bool Get(const PropertyRequest& request) override {
    if (request.property == Property::Selection) return request.Answer(SelectedItems().value_or(L""));
    if (request.property == Property::FirstVisible) return request.Answer(IntToText(Send(LB_GETTOPINDEX) + 1));
    return ItemList::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property == Property::Selection) return request.Answer(Select(request.Text()));
    if (request.property != Property::FirstVisible) return ItemList::Set(request);
    const int count = Items().Count();
    const int top = request.Int() < 1 || request.Int() > count ? count : request.Int();
    return request.Answer(Send(LB_SETTOPINDEX, top - 1) != LB_ERR);
  }

 protected:
  bool CreateList(DWORD windowStyle, const wchar_t* title) {
    windowStyle |= GroupStyle() | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY;
    return CreateChild(windowStyle, WS_EX_CLIENTEDGE, title);
  }

  virtual bool Select(std::wstring_view items) { return Items().SelectItems(items); }

  std::optional<std::wstring> SelectedItems() const {
    if (auto selected = Items().SelectedItems()) return selected;
    return DialogErrorReport(bds, Message::AskMultipleErrorRetrievingSelectedItemsListbox);
  }
};

class ItemBox : public ListBox {
 public:
  using ListBox::ListBox;

  bool Create() override {
    if (!CreateList(bds.settings.itemBoxMultiSelect ? LBS_EXTENDEDSEL : 0, L"Items")) return false;
    if (bds.settings.itemBoxMultiSelect) Subclass(window);
    FillFromVariable();
    Select(text);
    return true;
  }

  bool Store() override {
    if (const auto selected = SelectedItems()) WriteVariable(*selected);
    return true;
  }

  void OnCommand(int notification) override {
    if (notification == LBN_SELCHANGE) dialog.Raise(DialogEvent::ItemSelect, this);
    if (notification == LBN_DBLCLK) dialog.Raise(DialogEvent::ItemDoubleClick, this);
  }

 private:
  LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override {
    return message == WM_TIMER ? 1 : Control::Filter(target, message, wParam, lParam);
  }
};

// An edit box and a VARYTEXT with the same variable show its file name and its directory.
class FileList : public ListBox {
 public:
  using ListBox::ListBox;

  bool Create() override {
    files_.mask = ReadVariable().value_or(L"");
    return CreateList(0, L"Files");
  }

  void Finish() override {
    files_.list = window;
    for (Control* other : dialog.controls) {
      if (!SharesVariable(*other)) continue;
      if (other->Is(ControlType::EditBox) || other->Is(ControlType::MultiLineBox)) files_.nameBox = other->window;
      if (other->Is(ControlType::VaryText)) files_.directoryText = other->window;
    }
    files_.Start(bds, std::wstring(files_.mask));
    files_.lastMask = files_.mask;
    SetWindowTextW(files_.nameBox, files_.mask.c_str());
    if (!text.empty()) Items().SelectItems(text);
  }

  bool Store() override {
    const auto [file, mayClose] = files_.Choose(bds);
    if (file) WriteVariable(*file);
    if (!mayClose) RepaintDirectory();
    return mayClose;
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Items) return ListBox::Set(request);
    files_.lastMask = files_.mask;
    files_.Start(bds, request.Text());
    RepaintDirectory();
    return request.Answer(1);
  }

  void OnCommand(int notification) override {
    const bool doubleClick = notification == LBN_DBLCLK;
    if (!doubleClick && notification != LBN_SELCHANGE) return;
    if (dialog.Raise(doubleClick ? DialogEvent::FileDoubleClick : DialogEvent::FileSelect, this) == Outcome::Closing)
      return;
    files_.Select(bds, doubleClick);
    if (doubleClick) RepaintDirectory();
  }

 private:
  bool Select(std::wstring_view items) override {
    const bool found = ListBox::Select(items);
    if (files_.nameBox && (found || items.empty())) OnCommand(LBN_SELCHANGE);
    return found;
  }

  void RepaintDirectory() const {
    if (const Control* label = dialog.FindByWindow(files_.directoryText)) label->Repaint();
  }

  FileListBox files_;
};

class DropListBox : public ItemList {
 public:
  using ItemList::ItemList;

  bool Create() override {
    constexpr DWORD kStyle = WS_VSCROLL | WS_TABSTOP | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | CBS_SORT |
                             CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
    if (!CreateChild(kStyle | GroupStyle() | (Has(kListOnly) ? CBS_DROPDOWNLIST : CBS_DROPDOWN), WS_EX_CLIENTEDGE))
      return false;
    FillFromVariable();
    if (!text.empty() && Send(CB_SELECTSTRING, -1, text.c_str()) == CB_ERR) Items().SetCurrent(Items().Add(text));
    if (const HWND field = GetWindow(window, GW_CHILD)) Subclass(field);
    return true;
  }

  bool TakeFirstFocus() override {
    Send(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return Control::TakeFirstFocus();
  }

  bool Store() override {
    WriteVariable(WindowText(window));
    return true;
  }

  // While a choice is being reported, the edit field still shows the old text.
  bool Get(const PropertyRequest& request) override {
    if (request.property != Property::Selection) return ItemList::Get(request);
    const int current = Items().Current();
    return request.Answer(typed_ || current < 0 ? WindowText(window) : Items().Item(current));
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Selection) return ItemList::Set(request);
    const int index = Items().Find(request.Text());
    Items().SetCurrent(index == ListControl::kNone && !request.Text().empty() ? Items().Add(request.Text()) : index);
    typed_ = false;
    return request.Answer(1);
  }

  void OnCommand(int notification) override {
    if (notification != CBN_EDITCHANGE && notification != (Has(kListOnly) ? CBN_SELCHANGE : CBN_SELENDOK)) return;
    typed_ = notification == CBN_EDITCHANGE;
    dialog.Raise(DialogEvent::DropListChange, this);
  }

  // With the list open, as the definition and request 17 give it. The system's own measure of the open list is not
  // the same everywhere, and a move that kept it would shrink the list.
  Place Bounds() const override {
    Place bounds = Control::Bounds();
    bounds.height = std::max(bounds.height, openHeight_);
    return bounds;
  }

  void Move(const Place& target) override {
    openHeight_ = target.height;
    Control::Move(target);
  }

  void OnDrawItem(const DRAWITEMSTRUCT& item) override {
    const int index = static_cast<int>(item.itemID);
    if (index == ListControl::kNone) return;
    const bool selected = item.itemState & ODS_SELECTED;
    const COLORREF plain = item.itemState & ODS_DISABLED ? GetSysColor(COLOR_GRAYTEXT) : textColor;
    const COLORREF oldText = SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : plain);
    const COLORREF oldBack = SetBkColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHT) : backColor);
    const std::wstring label = Items().Item(index);
    const RECT& area = item.rcItem;
    ExtTextOutW(item.hDC, area.left + 2 * (LOWORD(GetDialogBaseUnits()) / 4),
                (area.top + area.bottom - CharacterHeight(Font())) / 2, ETO_OPAQUE | ETO_CLIPPED, &area, label.c_str(),
                static_cast<UINT>(label.size()), nullptr);
    if (backBrush && index == Items().Count() - 1 && !(item.itemState & ODS_COMBOBOXEDIT)) {
      const RECT below{area.left, area.bottom, area.right, area.bottom + Bounds().height};
      FillRect(item.hDC, &below, backBrush.Get());
    }
    SetTextColor(item.hDC, oldText);
    SetBkColor(item.hDC, oldBack);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &area);
  }

 private:
  bool typed_ = false;  // the last change was not a choice from the list
  int openHeight_ = place.height;
};

}  // namespace

constinit ControlFactory& MakeItemBox = MakeControl<ItemBox>;
constinit ControlFactory& MakeFileList = MakeControl<FileList>;
constinit ControlFactory& MakeDropListBox = MakeControl<DropListBox>;
