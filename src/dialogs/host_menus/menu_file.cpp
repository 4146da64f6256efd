#include "dialogs/host_menus/menu_file.h"

#include "base/file_io.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/script/intake.h"
#include "orn/encoded_script.h"

std::string_view MenuFile::PathOf(const MenuFileRecord& record) {
  return UpToTerminator<char>({record.path, sizeof record.path});
}

bool MenuFile::Open(const MenuFileRecord& record) {
  path_ = PathOf(record);
  file_ = OpenForReading(Widen(path_));
  return static_cast<bool>(file_);
}

std::pair<WORD, WORD> MenuFile::Stamp() const {
  FILETIME written{};
  std::pair<WORD, WORD> stamp;
  GetFileTime(file_.Get(), nullptr, nullptr, &written);
  FileTimeToDosDateTime(&written, &stamp.first, &stamp.second);
  return stamp;
}

std::optional<std::string> MenuFile::Read(Message readError) {
  auto bytes = ReadAll(file_.Get());
  file_.Reset();
  if (!bytes) return MenuErrorBox(readError);
  if (!bytes->empty() && OrnIsEncodedForm(bytes->front()) && !DecodeScriptBuffer(bds_, *bytes)) return std::nullopt;
  auto text = UnicodeScriptToAnsi(*bytes);
  if (!text) return MenuErrorBox(Message::ScriptNotConvertible);
  if (!PrepareScript(bds_, *text, path_, DirectoryOf(path_))) return std::nullopt;
  return text;
}

Failure MenuFile::MenuErrorBox(Message message) const {
  constexpr size_t kMaxBoxText = 127;
  std::string text = MessageText(message);
  if (text.empty()) text = MessageText(Message::MenuUndefinedError) + Format("%03d", Number(message));
  EngineMessageBox(bds_, owner_, Truncated(text, kMaxBoxText), title_, MB_SETFOREGROUND);
  return {};
}

void MenuFile::ShowLine(Message title, std::string_view line) const {
  EngineMessageBox(bds_, owner_, line, MessageText(title), MB_SETFOREGROUND);
}
