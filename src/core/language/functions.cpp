/*
 * Keeps the functions that scripts define and runs them. bds.functions owns the records, and the
 * name table maps each name to an id, from which FindUdf subtracts kFirstUdfId to get the index,
 * so both must be filled and emptied together. InvokeUdf opens a nested run, binds the arguments
 * to variables, runs the body and reports the call to the host and the observers.
 */
#include "core/language/functions.h"

#include "core/diagnostics/observers.h"
#include "core/script/nested_run.h"
#include "core/script/notices.h"
#include "core/values/variables.h"

namespace {

bool BindParameters(BDS& bds, const UdfRecord& function, std::span<Value> arguments) {
  for (size_t i = 0; i < function.parameters.size(); ++i) {
    // Made anew for each parameter, because AssignVariable may empty what is moved into it.
    // Arguments beyond the last parameter are never read.
    Value missing(bds);
    Value& argument = i < arguments.size() ? arguments[i] : missing;
    if (!AssignVariable(bds, VariableHere(bds, function.parameters[i]), std::move(argument))) return false;
  }
  return true;
}

bool IsOtherFile(const BDS& bds, Symbol file) {
  return file != bds.scriptFile && !EqualsNoCase(bds.symbols.Name(file), bds.ScriptFileName());
}

}  // namespace

std::optional<int> FindUdf(const BDS& bds, std::string_view name) {
  const auto id = bds.names.FindUdfId(name);
  return id ? std::optional(*id - kFirstUdfId) : std::nullopt;
}

std::optional<int> FindCallback(const BDS& bds, std::string_view name, size_t parameterCount) {
  const auto index = !name.empty() && IsLetter(name.front()) ? FindUdf(bds, name) : std::nullopt;
  return index && bds.functions[*index]->parameters.size() == parameterCount ? index : std::nullopt;
}

void AddUdf(BDS& bds, std::unique_ptr<UdfRecord> record) {
  bds.functions.push_back(std::move(record));
  // The name is read through bds.functions because `record` has been moved from.
  bds.names.AddUdf(bds.symbols.Name(bds.functions.back()->name), static_cast<int>(bds.functions.size()) - 1);
}

int RemoveAllUdfs(BDS& bds) {
  bds.names.ForgetUdfs();
  return static_cast<int>(std::exchange(bds.functions, {}).size());
}

bool InvokeUdf(BDS& bds, int index, std::span<Value> arguments, Value& result, CallKind kind,
               const std::function<void()>& afterBody) {
  if (std::cmp_greater_equal(index, bds.functions.size())) return Fail(bds, Message::UdfWithoutBody);
  const UdfRecord& function = *bds.functions[index];
  const Symbol name = function.name;
  // Decided before scriptFile is set to the defining file; after that the two would always be
  // equal.
  const bool changesFile = (bds.host.noticeBits & ORN_NOTIFY_FILE_CHANGE) && IsOtherFile(bds, function.definingFile);
  if (bds.Observed() && !ObserveCall(bds, StatementKind::Function, bds.symbols.Name(name), kind)) return false;
  bool completed = true;
  {
    const Restorer depth(bds.run.functionDepth, bds.run.functionDepth + 1);
    NestedRun nested(bds, FrameTag::Function, kind);
    if (!nested) return false;
    if (!function.isSubroutine && !bds.levels.Enter()) return Fail(bds, Message::UdfNoMemory);
    // Registered only once Enter has succeeded, so that Leave has a level to leave. It runs before
    // `nested` ends.
    const Finally leaveLevel([&] {
      if (!function.isSubroutine) bds.levels.Leave(bds);
    });

    bds.scriptFile = function.definingFile;
    bds.place.function = static_cast<int16_t>(index);
    if (changesFile) SendFileChangeNotice(bds, Crossing::Entered);
    if (BindParameters(bds, function, arguments)) {
      completed = nested.Run(*function.body, result);
      // Runs after a failed body too, but not when binding failed.
      if (afterBody) afterBody();
    }
  }
  if (changesFile) SendFileChangeNotice(bds, completed ? Crossing::Left : Crossing::Failed);
  if (bds.Observed()) ObserveReturn(bds, StatementKind::Function, bds.symbols.Name(name));
  return !bds.Failed();
}
