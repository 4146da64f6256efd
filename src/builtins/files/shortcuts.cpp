// Making, changing and reading shortcuts through the shell's link objects.
#include "builtins/files/shortcuts.h"

#include <commctrl.h>
#include <shlobj.h>

#include "base/com_ptr.h"
#include "base/key_names.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "core/language/call.h"

namespace {

constexpr std::string_view kClearField = "-1";
constexpr int kMaxFieldLength = 2050;

// By a script's show mode; mode 0 stands for none.
constexpr int kShowCommands[] = {0, SW_SHOWMINNOACTIVE, SW_SHOWNORMAL, SW_SHOWMAXIMIZED};

// ---- Hot keys: a virtual key in the low byte, modifiers in the high byte ----

constexpr std::pair<char, BYTE> kModifiers[] = {
    {'+', HOTKEYF_SHIFT}, {'^', HOTKEYF_CONTROL}, {'!', HOTKEYF_ALT}, {'?', HOTKEYF_EXT}};

// The key in the braces that have just been opened; 0 for none.
BYTE BracedKey(std::string_view rest) {
  constexpr size_t kMaxNameLength = 10;
  const std::string_view name = rest.substr(0, std::min(rest.find('}'), kMaxNameLength));
  if (name.size() == 1) return UpperCase(name[0]);
  return LOBYTE(FindKeyByName(name).value_or(0));
}

// 0 when the text names no key.
WORD HotKeyParse(std::string_view text) {
  BYTE modifiers = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (KeySpecModifier(text[at])) {
      modifiers |= std::ranges::find(kModifiers, text[at], &std::pair<char, BYTE>::first)->second;
    } else if (const BYTE key = text[at] == '{' ? BracedKey(text.substr(at + 1)) : UpperCase(text[at])) {
      return MAKEWORD(key, modifiers);
    }
  }
  return 0;
}

std::string HotKeyText(WORD hotKey) {
  std::string text;
  if (hotKey == 0) return text;
  for (const auto& [prefix, bit] : kModifiers) {
    if (HIBYTE(hotKey) & bit) text += prefix;
  }
  const BYTE key = LOBYTE(hotKey);
  if ((key >= 'A' && key <= 'Z') || IsDigit(key)) return text + static_cast<char>(key);
  const std::string_view name = NameOfKey(key);
  return text.append("{").append(name.empty() ? "?" : name).append("}");
}

// ---- The link object ----

// A step that fails sets the error word.
class LinkObject {
 public:
  explicit LinkObject(BDS& bds) : bds_(bds) {}
  LinkObject(const LinkObject&) = delete;
  ~LinkObject() {
    file_.Reset();
    link_.Reset();
    if (comStarted_) CoUninitialize();
  }

  bool Create(ShortcutKind kind) {
    comStarted_ = SUCCEEDED(CoInitialize(nullptr));
    if (!comStarted_) return Fail(bds_, Message::ShortcutCoInitializeFailed);
    const CLSID& type = kind == ShortcutKind::Folder ? CLSID_FolderShortcut : CLSID_ShellLink;
    if (FAILED(CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link_.ReceiveVoid()))) {
      return Fail(bds_, Message::ShortcutCoCreateInstanceFailed);
    }
    file_ = ComPtr<IPersistFile>::Query(link_.Get());
    return file_ || Fail(bds_, Message::ShortcutQueryInterfaceFailed);
  }

  bool Load(ShortcutKind kind, const std::wstring& name) {
    return Create(kind) &&
           (SUCCEEDED(file_->Load(name.c_str(), STGM_READ)) || Fail(bds_, Message::ShortcutErrorLoadingShortcutFile));
  }

  bool Save(const std::wstring& name) {
    return SUCCEEDED(file_->Save(name.c_str(), TRUE)) || Fail(bds_, Message::ShortcutErrorSavingShortcutFile);
  }

  IShellLinkW* operator->() const { return link_.Get(); }

 private:
  BDS& bds_;
  bool comStarted_ = false;
  ComPtr<IShellLinkW> link_;
  ComPtr<IPersistFile> file_;
};

// Some getters leave the buffer alone when the field is not set.
std::wstring ReadField(const std::function<void(wchar_t*, int)>& get) {
  wchar_t buffer[kMaxFieldLength + 1] = {};
  get(buffer, kMaxFieldLength);
  return buffer;
}

// ---- The built-ins ----

ShortcutKind KindArgument(const Call& call, int position) {
  return call.Int(position) == 1 ? ShortcutKind::Folder : ShortcutKind::Link;
}

// The new text of a field; nothing when it is to stay as it is.
std::optional<std::wstring> FieldArgument(const Call& call, int position) {
  const auto text = call.Text<char>(position);
  if (text.empty()) return std::nullopt;
  return text == kClearField ? L"" : Widen(text);
}

std::optional<std::wstring> SearchShortcut(const std::wstring& name, ShortcutKind kind) {
  return SearchSystemPath(name, kind == ShortcutKind::Link ? L".LNK" : nullptr);
}

// The file that ShortcutMake may create, or that the other two may change.
std::optional<std::wstring> FileArgument(const Call& call, ShortcutKind kind) {
  const bool isNew = call.Id() == Keyword::ShortcutMake;
  std::wstring name = Widen(call.Text<char>(1));
  if (auto found = SearchShortcut(name, kind)) {
    if (isNew) return Fail(call.bds, Message::ShortcutMakeShortcutFileAlreadyExists);
    return found;
  }
  if (kind == ShortcutKind::Link) {
    const PathParts parts = SplitPath(name);
    if (parts.root == parts.fileName) {
      name += L".LNK";
    } else if (!EqualsNoCase(parts.extension, L"LNK")) {
      return Fail(call.bds, Message::ShortcutNeedsLnkExtension);
    }
  }
  if (!isNew) return Fail(call.bds, Message::ShortcutShortcutFileNotFound);
  return ExpandFullName(name);
}

void ShortcutMakeOrEdit(Call& call) {
  const int showMode = call.Int(5);
  const ShortcutKind kind = KindArgument(call, 6);
  const auto file = FileArgument(call, kind);
  if (!file) return;
  if (showMode < 0 || showMode >= std::ssize(kShowCommands)) return call.Fail(Message::ShortcutMakeInvalidShowMode);

  // A link keeps its target's full name in a buffer of MAX_PATH characters; the system takes a longer one, says it
  // took it and saves garbage in its place.
  const auto target = FieldArgument(call, 2);
  if (target && !target->empty() && ExpandFullName(*target).size() >= MAX_PATH) {
    return call.Fail(Message::ShortcutErrorSavingShortcutFile);
  }

  LinkObject link(call.bds);
  if (!(call.Id() == Keyword::ShortcutMake ? link.Create(kind) : link.Load(kind, *file))) return;
  const auto arguments = FieldArgument(call, 3);
  const auto directory = FieldArgument(call, 4);
  const bool isSet = (!target || SUCCEEDED(link->SetPath(target->c_str()))) &&
                     (!arguments || SUCCEEDED(link->SetArguments(arguments->c_str()))) &&
                     (!directory || SUCCEEDED(link->SetWorkingDirectory(directory->c_str()))) &&
                     (showMode == 0 || SUCCEEDED(link->SetShowCmd(kShowCommands[showMode])));
  if (!isSet) return call.Fail(Message::ShortcutErrorSavingShortcutFile);
  call.Return(link.Save(*file));
}

void ShortcutExtra(Call& call) {
  const auto hotKeyText = call.Text<char>(3);
  const ShortcutKind kind = KindArgument(call, 6);
  const auto file = FileArgument(call, kind);
  if (!file) return;
  const bool namesKey = !hotKeyText.empty() && hotKeyText != kClearField;
  const WORD hotKey = namesKey ? HotKeyParse(hotKeyText) : 0;
  if (namesKey && hotKey == 0) return call.Fail(Message::ShortcutExtraInvalidHotkey);

  LinkObject link(call.bds);
  if (!link.Load(kind, *file)) return;
  const auto description = FieldArgument(call, 2);
  const auto iconFile = FieldArgument(call, 4);
  const bool isSet = (!description || SUCCEEDED(link->SetDescription(description->c_str()))) &&
                     (hotKeyText.empty() || SUCCEEDED(link->SetHotkey(hotKey))) &&
                     (!iconFile || SUCCEEDED(link->SetIconLocation(iconFile->c_str(), call.Int(5))));
  if (!isSet) return call.Fail(Message::ShortcutErrorSavingShortcutFile);
  call.Return(link.Save(*file));
}

void ShortcutInfo(Call& call) {
  const ShortcutKind kind = KindArgument(call, 2);
  const auto file = SearchShortcut(Widen(call.Text<char>(1)), kind);
  if (!file) return call.Fail(Message::ShortcutShortcutFileNotFound);
  const auto link = ReadShortcut(call.bds, *file, kind);
  if (!link) return;

  const int* command = std::ranges::find(kShowCommands, link->showCommand);
  const int64_t showMode = command == std::end(kShowCommands) ? 0 : command - kShowCommands;
  std::string fields;
  for (const std::string& field :
       {Narrow(link->rawTarget), Narrow(link->arguments), Narrow(link->directory), IntToText(showMode),
        Narrow(link->description), HotKeyText(link->hotKey), Narrow(link->iconFile)}) {
    fields += field + '\t';
  }
  call.Return(fields + IntToText(link->iconIndex));
}

const PostingBuiltinGroup kShortcutBuiltins = {
    {Keyword::ShortcutEdit, ShortcutMakeOrEdit},
    {Keyword::ShortcutExtra, ShortcutExtra},
    {Keyword::ShortcutInfo, ShortcutInfo},
    {Keyword::ShortcutMake, ShortcutMakeOrEdit},
};

}  // namespace

std::optional<Shortcut> ReadShortcut(BDS& bds, const std::wstring& file, ShortcutKind kind) {
  LinkObject link(bds);
  if (!link.Load(kind, file)) return std::nullopt;
  Shortcut read;
  read.target = ReadField([&](wchar_t* text, int size) { link->GetPath(text, size, nullptr, 0); });
  read.rawTarget = ReadField([&](wchar_t* text, int size) { link->GetPath(text, size, nullptr, SLGP_RAWPATH); });
  read.arguments = ReadField([&](wchar_t* text, int size) { link->GetArguments(text, size); });
  read.directory = ReadField([&](wchar_t* text, int size) { link->GetWorkingDirectory(text, size); });
  read.description = ReadField([&](wchar_t* text, int size) { link->GetDescription(text, size); });
  read.iconFile = ReadField([&](wchar_t* text, int size) { link->GetIconLocation(text, size, &read.iconIndex); });
  link->GetShowCmd(&read.showCommand);
  link->GetHotkey(&read.hotKey);
  return read;
}
