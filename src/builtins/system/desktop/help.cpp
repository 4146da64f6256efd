// Opening help files.
#include "base/paths.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

constexpr size_t kMaxViewerParameters = 1280;
constexpr INT_PTR kHighestShellError = 32;

enum class HelpData { None, Keyword, Number };

struct HelpFunction {
  std::string_view name;
  UINT command;
  HelpData data;
};

constexpr HelpFunction kHelpFunctions[] = {
    {"COMMAND", HELP_COMMAND, HelpData::Keyword}, {"CONTENTS", HELP_CONTENTS, HelpData::None},
    {"CONTEXT", HELP_CONTEXT, HelpData::Number},  {"HELPONHELP", HELP_HELPONHELP, HelpData::None},
    {"KEY", HELP_KEY, HelpData::Keyword},         {"PARTIALKEY", HELP_PARTIALKEY, HelpData::Keyword},
    {"QUIT", HELP_QUIT, HelpData::None},
};

bool ShowHtmlHelp(const BDS& bds, std::string_view file, std::string_view topic) {
  std::string parameters(file);
  if (!topic.empty()) parameters.append("::/").append(topic);
  // By its bare name, a file in the current directory would run in the viewer's place.
  const std::wstring viewer = JoinPath(WindowsDirectory(), L"HH.EXE");
  const HINSTANCE result =
      ShellExecuteW(bds.host.window, nullptr, viewer.c_str(),
                    Widen(bds, Truncated(parameters, kMaxViewerParameters)).c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > kHighestShellError;
}

void ShowHelp(Call& call) {
  const auto file = call.Text<char>(1);
  const auto function = call.Text<char>(2);
  const auto keyword = call.Text<char>(3);
  if (EqualsNoCase(function, "HTML")) return call.Return(ShowHtmlHelp(call.bds, file, keyword));
  for (const auto& [name, command, data] : kHelpFunctions) {
    if (!EqualsNoCase(function, name)) continue;
    const ULONG_PTR value = data == HelpData::Keyword  ? reinterpret_cast<ULONG_PTR>(keyword.c_str())
                            : data == HelpData::Number ? static_cast<DWORD>(TextToInt(keyword))
                                                       : 0;
    return call.Return(WinHelpA(call.bds.host.dialogOwner, file.c_str(), command, value) != 0);
  }
  call.Fail(Message::WinHelpInvalidSubCommandRequested);
}

const PostingBuiltinGroup kHelpBuiltins = {{Keyword::WinHelp, ShowHelp}};

}  // namespace
