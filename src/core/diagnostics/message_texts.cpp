#include "core/diagnostics/message_texts.h"

#include <array>

#include "base/number_text.h"
#include "base/owners.h"
#include "base/paths.h"
#include "base/text.h"
#include "core/diagnostics/settings_store.h"

namespace {

constexpr size_t kMaxMessageLength = 2050;
constexpr size_t kMaxLanguageLength = 19;
constexpr int kFirstTranslated = 100;
constexpr char kNotSet[] = "XXX";

// Shared by all instances.
struct {
  bool known = false;
  std::array<wchar_t, 1024> path{};  // empty when there is no language file
} languageFile;

std::string ChosenLanguage() {
  const std::string language = SettingsIniRead("MAIN", "Language", kNotSet);
  if (language != kNotSet) return language.substr(0, kMaxLanguageLength);
  char regional[kMaxLanguageLength + 1];
  GetProfileStringA("INTL", "sLanguage", "enu", regional, sizeof regional);
  return regional;
}

std::optional<std::string> Translation(int number) {
  if (number < kFirstTranslated) return std::nullopt;
  if (!languageFile.known) ReloadMessageLanguage();
  if (languageFile.path[0] == 0) return std::nullopt;

  wchar_t text[kMaxMessageLength + 1];
  GetPrivateProfileStringW(L"MAIN", Widen("X" + IntToText(number)).c_str(), Widen(kNotSet).c_str(), text,
                           std::size(text), languageFile.path.data());
  std::string narrow = Narrow(text);
  if (narrow == kNotSet) return std::nullopt;
  return narrow;
}

std::string TableText(HINSTANCE module, int number) {
  char text[kMaxMessageLength + 1];
  return {text, static_cast<size_t>(LoadStringA(module, number, text, sizeof text))};
}

}  // namespace

void ReloadMessageLanguage() {
  const std::wstring engine = ModuleFileName(EngineModule());
  auto file = LocateFile(JoinPath(SplitPath(engine).folder, L"RODURORA." + Widen(ChosenLanguage())));
  if (!file) file = LocateFile(L"RODURORA");
  languageFile.known = true;
  XStrCopy(languageFile.path, file && file->size() < languageFile.path.size() ? *file : L"");
}

std::string MessageText(Message message, HINSTANCE module) {
  const LastErrorKeeper keeper;
  auto translation = Translation(Number(message));
  std::string text = translation ? std::move(*translation) : TableText(module, Number(message));
  for (size_t at = 0; (at = FindFirstOf<char>(text, "~|", at)) != text.npos; ++at) {
    text[at] = text[at] == '~' ? '\n' : '\t';
  }
  return text;
}

std::string MessageText(Message message, int number) {
  std::string text = MessageText(message);
  if (const size_t at = text.find("%d"); at != text.npos) text.replace(at, 2, IntToText(number));
  return text;
}
