// Call, which runs another script file in the caller's variables, and ParseData.
#include "base/file_io.h"
#include "base/paths.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/observers.h"
#include "core/language/call.h"
#include "core/script/intake.h"
#include "core/script/nested_run.h"
#include "core/script/notices.h"
#include "core/script/parse_data.h"
#include "orn/encoded_script.h"

namespace {

// Nothing after the failure has been shown.
std::optional<std::string> LoadScriptFile(BDS& bds, const std::wstring& path, const std::string& name) {
  const UniqueHandle file = OpenForReading(path);
  if (!file) return ShowFatalError(bds, Message::ScriptFileNotFound, name);
  auto bytes = CatchOutOfMemory(bds, [&] { return ReadAll(file.Get()); });
  if (!bytes) return ShowIntakeError(bds, bds.Failed() ? Message::ScriptFileNoMemory : Message::ScriptFileReadError);
  if (OrnIsEncodedForm((*bytes)[0]) && !DecodeScriptBuffer(bds, *bytes)) return std::nullopt;

  auto text = UnicodeScriptToAnsi(*bytes);
  if (!text) return ShowIntakeError(bds, Message::ScriptNotConvertible);
  return PrepareScript(bds, *text, name, DirectoryOf(name)) ? text : std::nullopt;
}

bool RunScriptFile(BDS& bds, NestedRun& nested, const std::wstring& path, Value& result) {
  if (const auto text = LoadScriptFile(bds, path, bds.ScriptFileName())) {
    ScriptText script(*text);
    return nested.Run(script, result);
  }
  bds.errors.extraCode = Number(bds.error);
  return Fail(bds, Message::ReportedInScript);
}

template <class Char>
void CallScriptFile(Call& call) {
  BDS& bds = call.bds;
  ParseData(bds, call.Text<Char>(2));
  if (bds.Failed()) return;
  const auto path = LocateFile(Widen(call.Text<char>(1)));
  if (!path) return call.Fail(Message::CallFileNotFound);
  const std::string name = Narrow(*path);

  if (bds.Observed() && !ObserveCall(bds, StatementKind::Call, name)) return;
  const int nesting = bds.run.callNesting + 1;
  bool completed = false;
  {
    const Restorer outerNesting(bds.run.callNesting, nesting);
    NestedRun nested(bds, FrameTag::Call);
    if (!nested) return;
    bds.scriptFile = bds.symbols.Intern(name);
    SendFileChangeNotice(bds, Crossing::Entered);
    SendCallNotice(bds, name, nesting, Crossing::Entered);
    completed = RunScriptFile(bds, nested, *path, call.Result());
  }
  const Crossing crossing = completed ? Crossing::Left : Crossing::Failed;
  SendFileChangeNotice(bds, crossing);
  SendCallNotice(bds, name, nesting - 1, crossing);
  if (bds.Observed()) ObserveReturn(bds, StatementKind::Call, name);
}

template <class Char>
void ParseDataBuiltin(Call& call) {
  call.Return(ParseData(call.bds, call.Text<Char>(1)));
}

const BuiltinGroup kScriptFileBuiltins = {
    {Keyword::Call, ByCallWidth<CallScriptFile<char>, CallScriptFile<wchar_t>>},
    {Keyword::ParseData, ByCallWidth<ParseDataBuiltin<char>, ParseDataBuiltin<wchar_t>>},
};

}  // namespace
