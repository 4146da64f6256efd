#include "dialogs/list_control.h"

#include "base/item_list.h"

std::vector<std::wstring> TabItems(std::wstring_view text) {
  auto items = SplitItems<wchar_t>(text, L"\t");
  if (text.ends_with(L'\t')) items.pop_back();
  return {items.begin(), items.end()};
}

int ListControl::Send(UINT forList, UINT forCombo, int number, const void* data) const {
  return static_cast<int>(SendMessageW(window_, combo_ ? forCombo : forList, number, reinterpret_cast<LPARAM>(data)));
}

std::wstring ListControl::Item(int index) const {
  const int length = Send(LB_GETTEXTLEN, CB_GETLBTEXTLEN, index);
  if (length <= 0) return {};
  std::wstring text(length, L'\0');
  text.resize(std::max(0, Send(LB_GETTEXT, CB_GETLBTEXT, index, text.data())));
  return text;
}

std::wstring ListControl::AllItems() const {
  std::vector<std::wstring> items;
  for (int index = 0, count = Count(); index < count; ++index) items.push_back(Item(index));
  return JoinItems<wchar_t>(items, L"\t");
}

// The control's own search is not used: it may bisect a sorted list, and Fill leaves those out of order.
int ListControl::Find(CText<wchar_t> text) const {
  for (int index = 0, count = Count(); index < count; ++index) {
    if (EqualsNoCase(Item(index), text)) return index;
  }
  return kNone;
}

int ListControl::Add(CText<wchar_t> text) const { return Send(LB_ADDSTRING, CB_ADDSTRING, 0, text.c_str()); }

int ListControl::Append(CText<wchar_t> text) const {
  return Send(LB_INSERTSTRING, CB_INSERTSTRING, kNone, text.c_str());
}

bool ListControl::Fill(std::wstring_view text) const {
  Clear();
  return std::ranges::all_of(TabItems(text), [&](const std::wstring& item) { return Append(item) >= 0; });
}

void ListControl::FillWithUndefined(std::wstring_view variable) const {
  Fill(L"Error:\t" + std::wstring(variable) + L"\tnot defined.");
}

bool ListControl::IsMultiSelect() const {
  return !combo_ && (GetWindowLongW(window_, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL));
}

std::optional<std::wstring> ListControl::SelectedItems(std::wstring_view delimiter) const {
  if (!IsMultiSelect()) return Item(Current());
  const int count = Send(LB_GETSELCOUNT, 0);
  if (count <= 0) return std::wstring();
  std::vector<int> indexes(count);
  if (Send(LB_GETSELITEMS, 0, count, indexes.data()) != count) return std::nullopt;
  std::vector<std::wstring> items;
  items.reserve(indexes.size());
  for (const int index : indexes) items.push_back(Item(index));
  return JoinItems(items, delimiter);
}

bool ListControl::SelectItems(std::wstring_view text) const {
  const bool multiple = IsMultiSelect();
  const auto unselectAll = [&] { SendMessageW(window_, LB_SETSEL, FALSE, kNone); };
  if (text.empty()) multiple ? unselectAll() : SetCurrent(kNone);
  bool found = false;
  for (const std::wstring& item : TabItems(text)) {
    const int index = Find(item);
    if (index == kNone) continue;
    if (!multiple) {
      SetCurrent(index);
      return true;
    }
    if (!std::exchange(found, true)) unselectAll();
    SendMessageW(window_, LB_SETSEL, TRUE, index);
  }
  return found;
}
