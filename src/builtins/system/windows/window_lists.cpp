// Lists of windows and desktops. IntControl 29 has no say in their delimiters.
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/enumeration.h"
#include "builtins/system/windows/window_names.h"
#include "core/values/conversion.h"

namespace {

enum class ItemForm { Title, Id, TitleAndId };

class WindowList {
 public:
  explicit WindowList(ItemForm form) : form_(form) {}

  void Add(HWND window, std::wstring_view title = {}) {
    if (form_ != ItemForm::Id) AddItem(title);
    if (form_ != ItemForm::Title) AddItem(FormatWinId(window));
  }
  void AddItem(std::wstring_view item) { text_.append(item).push_back(form_ == ItemForm::TitleAndId ? '|' : '\t'); }

  // Without the last delimiter.
  std::wstring_view Text() const { return std::wstring_view(text_).substr(0, text_.size() - !text_.empty()); }

 private:
  ItemForm form_;
  std::wstring text_;
};

// The kinds of window that WinItemProcId leaves out unless it is asked for them.
enum Oddity { kUntitled = 1, kInvisible = 2, kDisabled = 4, kHelperWindow = 8, kAllOddities = 15 };

struct ProcessWindows {
  DWORD processId;
  int accepted;
  WindowList list;
};

bool IsListed(std::wstring_view title) { return !title.empty() && title != kHelperWindowTitle; }

}  // namespace

ORN_API BOOL CALLBACK WinEnumItem(HWND window, LPARAM bds) {
  return ServeJob<WindowList>(bds, [&](WindowList& list) {
    if (const std::wstring title = WindowTitle(window); IsListed(title)) list.Add(window, title);
    return true;
  });
}

// The list knows the form of its items.
ORN_API BOOL CALLBACK WinEnumItemAndId(HWND window, LPARAM bds) { return WinEnumItem(window, bds); }

ORN_API BOOL CALLBACK WinEnumFromProcId(HWND window, LPARAM bds) {
  return ServeJob<ProcessWindows>(bds, [&](ProcessWindows& job) {
    if (WindowProcessId(window) != job.processId) return true;
    const std::wstring title = WindowTitle(window);
    const int oddities = (title.empty() ? kUntitled : 0) | (IsWindowVisible(window) ? 0 : kInvisible) |
                         (IsWindowEnabled(window) ? 0 : kDisabled) | (title == kHelperWindowTitle ? kHelperWindow : 0);
    if ((oddities & ~job.accepted) == 0) job.list.Add(window, title);
    return true;
  });
}

namespace {

void ReturnList(Call& call, WNDENUMPROC callback, ItemForm form, HWND parent = nullptr) {
  WindowList list(form);
  Enumerate(call.bds, callback, list, parent);
  call.Return(list.Text());
}

void WinItemize(Call& call) { ReturnList(call, WinEnumItem, ItemForm::Title); }

void WinItemNameId(Call& call) { ReturnList(call, WinEnumItemAndId, ItemForm::TitleAndId); }

void WinItemChild(Call& call) {
  const HWND parent = RequireWindow(call, 1, Message::WinItemChildParentNotFound);
  if (parent) ReturnList(call, WinEnumItem, ItemForm::Title, parent);
}

void WinItemizeEx(Call& call) {
  const auto pattern = call.Text<wchar_t>(1);
  const int multiple = call.Int(2);
  const int hiddenToo = call.Int(3);
  const int type = call.Int(4);
  if (multiple != 0 && multiple != 1) return call.Fail(Message::WinItemizeExInvalidMultipleFlag);
  if (hiddenToo != 0 && hiddenToo != 1) return call.Fail(Message::WinItemizeExInvalidHiddenFlag);

  WindowList list(type == 1 ? ItemForm::Id : type == 2 ? ItemForm::TitleAndId : ItemForm::Title);
  for (const HWND window : TopLevelWindows()) {
    const std::wstring title = WindowTitle(window);
    if (!IsListed(title) || !(hiddenToo || IsWindowVisible(window)) || !MatchWindowTitle(title, pattern)) continue;
    list.Add(window, title);
    if (!multiple) break;
  }
  call.Return(list.Text());
}

void WinItemProcId(Call& call) {
  static constexpr ItemForm kForms[] = {ItemForm::Id, ItemForm::Title, ItemForm::TitleAndId};
  const DWORD processId = call.Int(1);
  const int accepted = call.Int(2);
  const size_t type = call.Int(3);
  if (processId <= 1) return call.Fail(Message::WinItemProcIdInvalidProcessId);
  if (accepted & ~kAllOddities) return call.Fail(Message::WinItemProcIdInvalidFlags);
  if (type >= std::size(kForms)) return call.Fail(Message::WinItemProcIdInvalidReturnType);

  ProcessWindows job{processId, accepted, WindowList(kForms[type])};
  Enumerate(call.bds, WinEnumFromProcId, job);
  call.Return(job.list.Text());
}

const PostingBuiltinGroup kWindowListBuiltins = {
    {Keyword::WinItemChild, WinItemChild},   {Keyword::WinItemize, WinItemize},
    {Keyword::WinItemizeEx, WinItemizeEx},   {Keyword::WinItemNameId, WinItemNameId},
    {Keyword::WinItemProcId, WinItemProcId},
};

bool BelongsToWow64Process(HWND window) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, WindowProcessId(window)));
  BOOL wow64 = FALSE;
  return process && IsWow64Process(process.Get(), &wow64) && wow64;
}

void ListExplorerWindows(IntControlCall& request) {
  const std::wstring_view wanted = request.Int(1) == 1 ? L"CabinetWClass" : L"ExploreWClass";
  WindowList list(ItemForm::Id);
  for (const HWND window : TopLevelWindows()) {
    if (EqualsNoCase(WindowClassName(window), wanted) && !BelongsToWow64Process(window)) list.Add(window);
  }
  request.Answer(Narrow(list.Text()));
}

BOOL CALLBACK EnumDesktopsProc(wchar_t* name, LPARAM bds) {
  return ServeJob<WindowList>(bds, [&](WindowList& list) {
    list.AddItem(name);
    return true;
  });
}

BOOL CALLBACK EnumDesktopWindowsProc(HWND window, LPARAM bds) {
  return ServeJob<WindowList>(bds, [&](WindowList& list) {
    list.Add(window);
    return true;
  });
}

// The windows of the named desktop or, without a name, the desktops.
void ListDesktop(IntControlCall& request) {
  BDS& bds = request.bds;
  const std::wstring name = Widen(bds, request.Text(1));
  WindowList list(ItemForm::Id);
  const auto lent = LendJob(bds, list);
  if (name.empty()) {
    EnumDesktopsW(GetProcessWindowStation(), EnumDesktopsProc, CallbackParameter(bds));
  } else {
    const Owned<HDESK, CloseDesktop> desktop(
        OpenDesktopW(name.c_str(), 0, FALSE, DESKTOP_ENUMERATE | DESKTOP_READOBJECTS));
    if (desktop) EnumDesktopWindows(desktop.Get(), EnumDesktopWindowsProc, CallbackParameter(bds));
  }
  request.Answer(Narrow(bds, list.Text()));
}

const IntControlGroup kWindowListRequests = {{31, ListExplorerWindows}, {84, ListDesktop}};

}  // namespace
