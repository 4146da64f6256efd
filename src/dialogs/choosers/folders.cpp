// AskDirectory: the shell's folder browser.
#include "base/com_apartment.h"
#include "base/com_ptr.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/choosers/chooser.h"

namespace {

// Bits that add up in the fifth parameter: 5 asks for the edit box and the new style.
enum BrowseFlag { kEditBox = 1, kConfirmNewFolder = 2, kNewStyle = 4, kNoNewFolderButton = 8, kNoErrorBoxes = 16 };

// The state that AskDirectory shares with the browser's callback. It stays on AskDirectory's stack
// while the browser runs, and the callback gets its address through lParam.
struct Browser {
  BDS& bds;
  std::wstring start;
  CText<wchar_t> confirmationTitle;
  bool confirms;
  bool newStyle;
  std::wstring selected;  // empty while the selection is not an existing directory
  // Filled when the edit box names something the browser cannot find. If it is not empty at the
  // end, it wins over the item that the browser returns.
  std::wstring typed;
  bool moved = false;  // whether the selection has changed since it was last set
};

// Null for an item that is not a shortcut.
UniqueIdList ResolveFolderShortcut(PCIDLIST_ABSOLUTE item) {
  ComPtr<IShellFolder> parent;
  PCUITEMID_CHILD child = nullptr;
  ComPtr<IShellLinkW> link;
  UniqueIdList target;
  // A shortcut's parent folder can supply an IShellLinkW for it; for other items that request
  // fails and the target stays null. `child` points into `item`, so it needs no freeing but must
  // not outlive it.
  if (SUCCEEDED(SHBindToParent(item, __uuidof(IShellFolder), parent.ReceiveVoid(), &child)) &&
      SUCCEEDED(parent->GetUIObjectOf(nullptr, 1, &child, __uuidof(IShellLinkW), nullptr, link.ReceiveVoid()))) {
    link->GetIDList(target.Receive());
  }
  return target;
}

// Empty for an item outside the file system.
std::wstring IdListToPath(PCIDLIST_ABSOLUTE item) {
  if (!item) return {};
  const UniqueIdList target = ResolveFolderShortcut(item);
  wchar_t path[MAX_PATH] = {};
  // The call takes no buffer size and expects room for MAX_PATH characters. It fails for virtual
  // folders, which gives the empty string.
  return SHGetPathFromIDListW(target ? target.Get() : item, path) ? path : L"";
}

void SetSelection(const Browser& browser, HWND dialog) {
  UniqueIdList item;
  // An item list is preferred, and the plain path is the fallback; FALSE and TRUE tell the browser
  // which of the two it gets. SendMessageW returns after the browser has handled the message, so
  // the list may be freed on return.
  if (SUCCEEDED(ParseShellName(browser.start, item))) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(item.Get()));
  } else {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(browser.start.c_str()));
  }
}

// Some browsers find the item only when it equals, byte for byte, the one they list, access time included. Parsing
// the name reads the folders on the way, which may move their access times, so a second attempt can find it.
void SelectStart(Browser& browser, HWND dialog) {
  // The mark must be cleared first: setting the selection makes the browser send BFFM_SELCHANGED,
  // and FollowSelection then sets it. If it is still false after the first attempt, the selection
  // did not move.
  browser.moved = false;
  SetSelection(browser, dialog);
  if (!browser.moved) SetSelection(browser, dialog);
}

// The edit box is emptied, so that it holds only what the user types.
void FollowSelection(Browser& browser, HWND dialog, PCIDLIST_ABSOLUTE item) {
  browser.moved = true;
  browser.selected = IdListToPath(item);
  if (!DirectoryExists(browser.selected)) browser.selected.clear();
  if (const HWND box = FindWindowExW(dialog, nullptr, L"EDIT", nullptr)) {
    // TypedPath takes off one space at either end for the new style, which undoes the space put
    // here.
    SetWindowTextW(box, browser.newStyle ? L" " : L"");
  }
  SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(browser.selected.c_str()));
  // OK stays grey for anything that is not an existing directory, such as a virtual folder or a
  // shortcut to a folder that has gone.
  SendMessageW(dialog, BFFM_ENABLEOK, 0, !browser.selected.empty());
}

// With C:\Work selected, "Sub" gives C:\Work\Sub, "\Sub" gives C:\Sub and "..\Sub" gives C:\Sub,
// while "D:\Sub" stays as typed.
std::wstring TypedPath(const Browser& browser, std::wstring_view text) {
  if (browser.newStyle && text.starts_with(L' ')) text.remove_prefix(1);
  if (browser.newStyle && text.ends_with(L' ')) text.remove_suffix(1);
  if (HasDrive(text) || IsUnc(text)) return std::wstring(text);
  if (text.starts_with(L'\\')) {
    // A selection on a network share has no drive whose root could be meant, so the text is joined
    // below the selection.
    if (!HasDrive(browser.selected)) return JoinPath(browser.selected, text.substr(1));
    return ExpandFullName(std::wstring(SplitPath(browser.selected).drive).append(text));
  }
  const std::wstring path = JoinPath(browser.selected, text);
  return text.starts_with(L'.') ? ExpandFullName(path) : path;
}

// False when the browser is to stay open.
bool AcceptTypedName(Browser& browser, CText<wchar_t> text) {
  // Yes keeps the typed path and lets the browser close; no directory is made here. No empties it
  // and keeps the browser open. Cancel also closes the browser, but with the error word set, which
  // AskDirectory checks before it looks at the typed path.
  browser.typed = TypedPath(browser, text);
  if (!browser.confirms || DirectoryExists(browser.typed)) return true;
  const int button =
      MessageBoxW(nullptr, browser.typed.c_str(), browser.confirmationTitle.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (button == IDCANCEL) Fail(browser.bds, Message::Cancel);
  if (button == IDNO) browser.typed.clear();
  return button != IDNO;
}

int CALLBACK BrowseCallback(HWND dialog, UINT event, LPARAM detail, LPARAM context) {
  Browser& browser = *reinterpret_cast<Browser*>(context);
  // An exception must not travel through the shell's own frames, so running out of memory is
  // caught inside the callback.
  return CatchOutOfMemory(browser.bds, [&] {
    if (event == BFFM_INITIALIZED) {
      GreyCloseItem(dialog);
      if (!browser.start.empty()) SelectStart(browser, dialog);
    } else if (event == BFFM_SELCHANGED) {
      FollowSelection(browser, dialog, reinterpret_cast<PCIDLIST_ABSOLUTE>(detail));
    }
    // For a failed validation a nonzero result keeps the browser open, hence the negation. The &&
    // also ensures that `detail` is read as text for this event alone.
    return event == BFFM_VALIDATEFAILEDW && !AcceptTypedName(browser, reinterpret_cast<const wchar_t*>(detail));
  });
}

UniqueIdList BrowseForFolder(Browser& browser, CText<wchar_t> prompt, std::wstring_view rootName, int flags) {
  // Without a root name the list stays null, which the shell takes as the desktop.
  UniqueIdList root;
  if (!rootName.empty()) ParseShellName(std::wstring(rootName), root);
  BROWSEINFOW request{.pidlRoot = root.Get(),
                      .lpszTitle = prompt.empty() ? nullptr : prompt.c_str(),
                      .ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT,
                      .lpfn = BrowseCallback,
                      .lParam = reinterpret_cast<LPARAM>(&browser)};
  // BIF_VALIDATE makes the browser report a name it cannot find, which is how AcceptTypedName gets
  // called. It has no effect without the edit box.
  if (flags & kEditBox) request.ulFlags |= BIF_EDITBOX | BIF_VALIDATE;
  if (browser.newStyle) request.ulFlags |= BIF_NEWDIALOGSTYLE;
  if (flags & kNoNewFolderButton) request.ulFlags |= BIF_NONEWFOLDERBUTTON;

  const InputUnblocked unblocked(browser.bds);
  // The guard is optional so that it exists only when the flag asks for it, and it then lasts
  // until the browser has closed.
  std::optional<NoCriticalErrorBoxes> quiet;
  if (flags & kNoErrorBoxes) quiet.emplace();
  return UniqueIdList(SHBrowseForFolderW(&request));
}

void AskDirectory(Call& call) {
  const int flags = call.Int(5);
  // Declared first so that it ends last, after the item and the browser state. The new style needs
  // COM, so without an apartment that flag is ignored and the old style is shown.
  const ComApartment apartment;
  Browser browser{.bds = call.bds,
                  .start = WithoutFinalSlash(call.Text<wchar_t>(3)),
                  .confirmationTitle = call.Text<wchar_t>(4),
                  .confirms = (flags & kConfirmNewFolder) != 0,
                  .newStyle = flags & kNewStyle && apartment};
  if (NoOneToAnswer(call.bds, KeywordIdentifier(call.Id()), call.Text<wchar_t>(1))) return call.Fail(Message::Cancel);
  const UniqueIdList item = BrowseForFolder(browser, call.Text<wchar_t>(1), call.Text<wchar_t>(2), flags);
  // An accepted typed name closes the browser without an item, so only the lack of both counts as
  // a cancel. An error already set in the callback, such as lack of memory, is kept.
  if (!item && browser.typed.empty()) FailUnlessFailed(call.bds, Message::Cancel);
  if (call.bds.Failed()) return call.Return(L"");
  const std::wstring path = browser.typed.empty() ? IdListToPath(item.Get()) : browser.typed;
  // If the returned item has no path, the last directory that the callback noted is used instead.
  call.Return(JoinPath(path.empty() ? browser.selected : path, L""));
}

const PostingBuiltinGroup kFolderBuiltins = {{Keyword::AskDirectory, AskDirectory}};

}  // namespace
