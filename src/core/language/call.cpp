/*
 * Converts the arguments of a built-in call to the types its keyword asks for and passes the call
 * to its handler. The handlers stand in one table indexed by keyword, which the group constructors
 * fill; CallBuiltin reads it, and sends keywords beyond its end to the extender route. Handlers
 * return nothing, so a failure travels through the error word in BDS.
 */
#include "core/language/call.h"

#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"

namespace {

// A null handler marks a keyword that no group has entered.
struct Route {
  BuiltinHandler handler;
  bool mayPost;
};

// The table must be initialized at compile time, because group objects in other files write to it
// during dynamic initialization, whose order across files is not fixed.
constinit std::array<Route, kKeywordCount> routes{};
// An outside call says itself whether it may have posted.
constexpr Route kExtenderRoute = {.handler = CallExtenderFunction, .mayPost = false};

bool TakesCallWidth(int code) { return code == ORN_ARG_CALL_TEXT || code == ORN_ARG_SYSTEM_CALL_TEXT; }

// One 16-bit text in a position that takes the call's width makes the call wide for all such
// positions.
bool IsWideCall(uint64_t types, std::span<const Value> arguments) {
  for (int position = 1; const Value& argument : arguments) {
    const bool isWide = Is(argument, ORN_UNICODE) || (Is(argument, ORN_VARIANT) && Foreign().isText(argument));
    // The type code is tested first so that `position` advances for every argument. With the
    // operands swapped, a narrow argument would not be counted.
    if (TakesCallWidth(ArgTypeCode(types, position++)) && isWide) return true;
  }
  return false;
}

bool ConvertToInt(BDS& bds, Value& argument, int position) {
  // A value that does not convert directly gets a second try by way of a float.
  if (ValueToInt(bds, argument) || (ValueToFloat(bds, argument) && ValueToInt(bds, argument))) return true;
  AddErrorInfo(bds, MessageText(Message::HintArgumentNumber, position));
  return Fail(bds, Message::NotConvertibleToNumber);
}

bool ConvertToArray(BDS& bds, Value& argument) {
  // A built-in that changes the converted copy stores it back in the variable.
  const Restorer keepOrigin(argument.origin);
  // A refusal without an error falls through to the test below, which reports VariableNotArray.
  if (Foreign().isArray(argument) && !Foreign().toScriptType(bds, ORN_ARRAY, argument) && bds.Failed()) return false;
  return Is(argument, ORN_ARRAY) || Fail(bds, Message::VariableNotArray);
}

bool Convert(BDS& bds, Value& argument, int code, bool wideCall, int position) {
  // Replaces the two width-dependent codes with a fixed one, so the switch needs no case for them.
  if (TakesCallWidth(code)) code = wideCall ? ORN_ARG_UNICODE : ORN_ARG_STRING;
  switch (code) {
    case ORN_ARG_ANY:
      return true;
    case ORN_ARG_STRING:
      return Is(argument, ORN_STRING) || RequireText<char>(bds, argument);
    case ORN_ARG_UNICODE:
    case ORN_ARG_SYSTEM_TEXT:
      return Is(argument, ORN_UNICODE) || RequireText<wchar_t>(bds, argument);
    case ORN_ARG_FLOAT:
      return ValueToFloat(bds, argument) || FailUnlessFailed(bds, Message::NotConvertibleToFloat);
    case ORN_ARG_ARRAY:
      return ConvertToArray(bds, argument);
    case ORN_ARG_VARIANT:
      return Is(argument, ORN_VARIANT) || Foreign().toVariant(bds, argument) ||
             Fail(bds, Message::NotConvertibleToVariant);
    // Every code without a case of its own asks for an integer.
    default:
      return Is(argument, ORN_INT) || ConvertToInt(bds, argument, position);
  }
}

}  // namespace

BuiltinGroup::BuiltinGroup(std::initializer_list<Builtin> builtins) {
  for (const auto [keyword, handler] : builtins) routes[Id(keyword)] = {.handler = handler, .mayPost = false};
}

// Entering a keyword again, through either kind of group, replaces its route.
PostingBuiltinGroup::PostingBuiltinGroup(std::initializer_list<Builtin> builtins) {
  for (const auto [keyword, handler] : builtins) routes[Id(keyword)] = {.handler = handler, .mayPost = true};
}

bool CallBuiltin(BDS& bds, Keyword keyword, uint64_t argumentTypes, std::span<Value> arguments, Value& result) {
  result.SetInt(0);
  // Must come before the loop, as the conversions change the types that this looks at.
  const bool wide = IsWideCall(argumentTypes, arguments);
  for (int position = 1; Value & argument : arguments) {
    // Arguments are converted in place, so after a failure those before this one stay converted.
    if (!Convert(bds, argument, ArgTypeCode(argumentTypes, position), wide, position)) return false;
    ++position;
  }

  const Route route = Id(keyword) < kKeywordCount ? routes[Id(keyword)] : kExtenderRoute;
  if (!route.handler) return Fail(bds, Message::FunctionNotDefined);
  Call call(bds, keyword, arguments, result, wide);
  route.handler(call);
  // Only ever set here, never cleared, so one posting call marks the run even if other calls
  // follow.
  if (route.mayPost) bds.run.mayHavePosted = true;

  // A number does not carry its 8-bit text along.
  if (Is(result, ORN_STRING) && (result.flags & (ORN_INT | ORN_FLOAT))) {
    // The handle is zeroed as it is freed, so the result does not keep a reference to released
    // text.
    bds.heap.Free(std::exchange(result.text, 0));
    result.flags &= ~ORN_STRING;
  }
  return !bds.Failed();
}
