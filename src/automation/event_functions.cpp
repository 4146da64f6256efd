// Script functions as the handlers of events.
#include "automation/event_sink.h"
#include "automation/variant_values.h"
#include "core/language/call.h"
#include "core/language/functions.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

// The arguments keep their types, references included, but refer to copies.
bool BindUdfParameters(BDS& bds, const Event& event, size_t count, std::vector<Value>& values) {
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Value& value = values.emplace_back(bds);
    const VARIANT* argument = event.Argument(i);
    if (!argument) continue;
    if (!SetVariantCopy(bds, value, Dereferenced(*argument))) return false;
    if (IsByRef(*argument)) MakeByRef(value.variant, argument->vt);
  }
  return true;
}

bool WriteBackParameter(BDS& bds, Symbol name, VARIANT& argument) {
  const Origin parameter = VariableHere(bds, name);
  const ValueCell* cell = Resolve(bds, parameter);
  if (!cell || !HasValue(*cell)) return true;
  Value value(bds);
  return value.CopyFrom(*cell) && ToExactVariantType(bds, value, WithoutByRef(argument.vt)) &&
         SetOutParameter(bds, value.variant, argument) && AssignVariable(bds, parameter, std::move(value));
}

void WriteBackParameters(BDS& bds, const Event& event, std::span<const Symbol> parameters) {
  const Message pending = std::exchange(bds.error, Message::None);
  for (size_t i = 0; i < parameters.size() && !bds.Failed(); ++i) {
    if (VARIANT* argument = event.OutArgument(i)) WriteBackParameter(bds, parameters[i], *argument);
  }
  if (pending != Message::None) bds.error = pending;
}

// The function is kept by its name, because functions can be removed and defined again.
class FunctionHandler final : public CEventHandler {
 public:
  explicit FunctionHandler(std::string_view name) : name_(name) {}

  bool Invoke(BDS& bds, const Event& event) override {
    const auto index = FindUdf(bds, name_);
    if (!index) return Fail(bds, Message::UdfNotFound);
    const UdfRecord& function = *bds.functions[*index];

    // A subroutine works on the main script's variables, whichever function the event has interrupted.
    const Finally goBack([&bds, level = bds.levels.CurrentNumber()] { bds.levels.MakeCurrent(level); });
    if (function.isSubroutine) bds.levels.MakeCurrent(0);

    std::vector<Value> arguments;
    Value result(bds);
    const auto writeBack = [&] { WriteBackParameters(bds, event, function.parameters); };
    if (!BindUdfParameters(bds, event, function.parameters.size(), arguments) ||
        !InvokeUdf(bds, *index, arguments, result, CallKind::ComEvent, writeBack)) {
      return false;
    }
    if (!ToVariantType(bds, result, event.signature.returnType)) return FailUnlessFailed(bds, Message::ComTypeMismatch);
    VariantUnByRef(result.variant);
    event.result = std::exchange(result.variant, {});
    return true;
  }

 private:
  const std::string name_;
};

bool FitsEvent(const UdfRecord& function, const Signature& event) {
  const auto count = std::ssize(function.parameters);
  const auto declared = std::ssize(event.parameters);
  return count <= declared && count >= declared - std::max(event.optionalCount, 0);
}

void ObjectEventAdd(Call& call) {
  BDS& bds = call.bds;
  const auto functionName = RequireText<char>(bds, call.Arg(3));
  if (!functionName) return;
  const Origin variable = call.Arg(1).origin;
  const ValueCell* cell = variable ? Resolve(bds, variable) : nullptr;
  if (!cell) return call.Fail(Message::EventSourceNotVariable);
  Value object(bds);
  if (!object.CopyFrom(*cell) || !MakeComObject(bds, object)) return;
  if (call.Text<char>(2).empty()) return call.Fail(Message::ComEventNotFound);
  if (functionName->empty()) return call.Fail(Message::UdfNotFound);

  const auto events = EventConnection::Of(bds, object);
  if (!events) return;
  if (ValueCell* owner = Resolve(bds, variable)) StoreValue(bds, *owner, std::move(object));
  auto event = events->FindEvent(bds, Widen(bds, call.Text<char>(2)));
  if (!event) return;
  const auto function = FindUdf(bds, *functionName);
  if (!function) return call.Fail(Message::UdfNotFound);
  if (!FitsEvent(*bds.functions[*function], *event)) return call.Fail(Message::EventParameterCount);
  call.Return(events->AddEvent(bds, std::move(*event), std::make_unique<FunctionHandler>(*functionName)));
}

void ObjectEventRemove(Call& call) {
  const Value& object = call.Arg(1);
  const auto name = RequireText<char>(call.bds, call.Arg(2));
  if (!name) return;
  if (name->empty()) return call.Fail(Message::ComEventNotFound);
  if (!IsObjectValue(object) || !DispatchOf(call.bds, object)) return call.Fail(Message::NotAnObject);
  if (const auto events = ObjectOf(object).events) call.Return(events->RemoveEvent(call.bds, Widen(call.bds, *name)));
}

const PostingBuiltinGroup kEventBuiltins = {
    {Keyword::ObjectEventAdd, ObjectEventAdd},
    {Keyword::ObjectEventRemove, ObjectEventRemove},
};

}  // namespace
