// Fetching the script code of a menu item from its file.
#include "core/script/parse_data.h"
#include "dialogs/host_menus/menu_file.h"
#include "dialogs/host_menus/menu_outline.h"

namespace {

// `command` counts from 0; without one the initial code is wanted. Nothing when a fault comes before the code's end.
std::optional<std::string_view> FindCode(const MenuOutline& outline, std::optional<int64_t> command) {
  const bool sound = outline.fault == Message::None;
  // The initial code stands before the first entry, so it is complete once any entry has been
  // read, even if a fault follows. With a fault and no entries the loop below has nothing to
  // visit, and so never touches the absent command.
  if (!command && (sound || !outline.entries.empty())) return outline.initialCode;
  for (const MenuEntry& entry : outline.entries) {
    // Popups have no command of their own and are not counted. In the order popup, A, B, command 1
    // is B.
    if (entry.isPopup || (*command)-- != 0) continue;
    // A fault may have cut the last entry short, so its code is not returned. The search then runs
    // out and gives nothing.
    if (sound || &entry != &outline.entries.back()) return entry.code;
  }
  return sound ? std::optional<std::string_view>("") : std::nullopt;
}

// Menu files also take an apostrophe for the start of a comment line, which scripts do not.
std::string AsScript(std::string_view code) {
  // Character 0x1A marks the end of a text file in the DOS tradition; what follows is not script.
  std::string script(code.substr(0, code.find('\x1A')));
  // Visits the first character of each line that is neither blank nor tab. An apostrophe later in
  // a line is left alone, since it may belong to a string.
  for (size_t at = 0; (at = script.find_first_not_of(" \t\n", at)) != script.npos; at = script.find('\n', at)) {
    if (script[at] == '\'') script[at] = ';';
  }
  return script;
}

HGLOBAL ScriptBlock(const MenuFile& file, const std::string& script) {
  // The block has room for the terminator. It passes to the caller on success and is freed here on
  // failure.
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, script.size() + 1));
  if (!block) return file.MenuErrorBox(Message::MenuScanNoMemory);
  const LockedBlock<char> bytes(block.Get());
  if (!bytes) return file.MenuErrorBox(Message::MenuScanNotLocked);
  std::copy_n(script.c_str(), script.size() + 1, bytes.Get());
  return block.Release();
}

intptr_t FetchCode(BDS& bds, MenuFile& file, const MenuFileRecord& record, std::optional<int64_t> command) {
  if (!file.Open(record)) {
    // Without a command the initial code was wanted, and a file that cannot be opened then passes
    // without a message.
    if (command) file.MenuErrorBox(Message::MenuFileReopenFailed);
    return 0;
  }
  // Commands are numbered by their order in the file. After an edit the same number could mean
  // another item, so a changed file is refused before it is read.
  if (file.Stamp() != std::pair(record.date, record.time)) {
    file.MenuErrorBox(Message::MenuFileChanged);
    return ORN_MENU_FILE_CHANGED;
  }
  const auto text = file.Read(Message::MenuFileScanError);
  if (!text) return 0;
  // The pieces of code are views into `text`, which must stay alive until AsScript has copied the
  // one that is wanted.
  const MenuOutline outline = ReadMenuOutline(*text);
  const auto code = FindCode(outline, command);
  if (!code) file.ShowLine(Message::MenuEndedUnexpectedly, outline.faultyLine);
  if (!code || code->empty()) return 0;
  ParseData(bds, "");
  return reinterpret_cast<intptr_t>(ScriptBlock(file, AsScript(*code)));
}

}  // namespace

intptr_t ParseStandardMenu(HGLOBAL engine, HWND owner, int commandId, int initialCode, int firstId, int,
                           const MenuFileRecord* record, const char* title) {
  const EngineAccess bds(engine);
  if (!bds || !bds.HasVariables() || !record) return 0;
  // With a first identifier of 100, identifier 105 is command 5, the sixth item that is not a
  // popup. The subtraction is done in 64 bits, so extreme identifiers cannot overflow.
  const auto command = initialCode ? std::nullopt : std::optional(int64_t{commandId} - firstId);
  MenuFile file(*bds, owner, title);
  return file.Guarded(Message::MenuScanNoMemory, [&] { return FetchCode(*bds, file, *record, command); });
}
