// The functions that take the names of variables rather than their values.
#include "core/diagnostics/error_info.h"
#include "core/language/evaluator.h"
#include "core/values/foreign_values.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

constexpr size_t kMaxPersistentName = 25;

bool FailPointerForm(BDS& bds, Message hint) { return Fail(bds, Message::PointerError, hint); }

// Reads "name" or "*name". Nothing, without an error, for another token or a pointer that leads nowhere.
std::optional<Origin> ReadNameArgument(BDS& bds) {
  const bool viaPointer = SkipPointerPrefix(bds);
  // Failing to read the token also gives nothing, but with the error set, so callers tell the
  // cases apart by bds.Failed().
  if (!(viaPointer ? NextTokenUndeclared(bds) : NextToken(bds)) || !bds.cursor.token.IsName()) return std::nullopt;
  const Origin named = VariableHere(bds, bds.cursor.token.name);
  if (!viaPointer) return named;

  // Puts the error word back on return, so a pointer that cannot be followed counts as no variable
  // instead of failing the line.
  const Restorer noError(bds.error);
  const ValueCell* holder = Resolve(bds, named);
  return holder ? ParseVarPointer(bds, TextOf<char>(bds, *holder)) : std::nullopt;
}

// Moves on to "[" only if it comes next. Otherwise the name stays the current token, as the
// callers expect.
bool SubscriptFollows(BDS& bds) { return RestOfLine(bds).starts_with('[') && NextToken(bds); }

bool DropOne(BDS& bds, const Origin& origin) {
  VariableRecord* variable = bds.levels.At(origin.level).Find(origin.name);
  // Dropping a variable that does not exist succeeds.
  if (!variable) return true;
  if (!Is(variable->cell, ORN_ARRAY) || !SubscriptFollows(bds)) {
    DropVariable(bds, origin.level, *variable);
    return true;
  }
  const Element element = EvalElement(bds, origin, ArrayOf(variable->cell));
  // An element loses its contents, but its cell stays in the array; only a variable without a
  // subscript is removed.
  if (element.cell) FreeValueContents(bds, *element.cell);
  return element.cell;
}

bool Drop(BDS& bds, Value& result) {
  do {
    const auto variable = ReadNameArgument(bds);
    // A pointer that leads nowhere leaves a name as the current token and is passed over. Any
    // other token is an error.
    if (!variable && !bds.cursor.token.IsName()) return FailUnlessFailed(bds, Message::DropNeedsVariable);
    // Steps past the name or the "]" of a subscript, so that the loop sees a comma or the end of
    // the list.
    if ((variable && !DropOne(bds, *variable)) || !NextToken(bds)) return false;
  } while (bds.cursor.token.Is(Keyword::Comma));
  result.SetInt(1);
  return true;
}

struct TypeOfName {
  int flags = -1;  // -1 for something that is no variable, 0 for one without a value
  // Has a meaning only when the flags include ORN_VARIANT.
  VARTYPE variantType = VT_EMPTY;
};

std::optional<TypeOfName> ReadTypeOfName(BDS& bds) {
  const auto typeOf = [](const ValueCell& cell) { return TypeOfName{static_cast<int>(cell.flags), cell.variant.vt}; };
  const auto variable = ReadNameArgument(bds);
  // Must be tested before the missing variable, or a real error would be reported as type -1.
  if (bds.Failed()) return std::nullopt;
  if (!variable) return TypeOfName{};
  const ValueCell* cell = Resolve(bds, *variable);
  if (!cell || !HasValue(*cell)) return TypeOfName{.flags = 0};

  // With a subscript the type is that of the element, without one that of the array itself.
  if (Is(*cell, ORN_ARRAY) && SubscriptFollows(bds)) {
    const Element element = EvalElement(bds, *variable, ArrayOf(*cell));
    return element.cell ? std::optional(typeOf(*element.cell)) : std::nullopt;
  }
  if (Foreign().isArray(*cell) && SubscriptFollows(bds)) {
    // The element of a foreign array is fetched into a temporary value, as there is no cell to
    // look at.
    Value element(bds);
    return Foreign().elementGet(bds, *variable, element) ? std::optional(typeOf(element)) : std::nullopt;
  }
  return typeOf(*cell);
}

bool TypeForm(BDS& bds, Keyword form, Value& result) {
  const auto type = ReadTypeOfName(bds);
  if (!type) return false;
  if (form == Keyword::ObjectTypeGet) {
    // The test for flags above 0 is needed because -1 has all bits set and would pass as a
    // variant.
    result.SetText(type->flags > 0 && (type->flags & ORN_VARIANT) ? Foreign().typeName(type->variantType) : "");
  } else {
    // IsDefined cuts the flags to 1 but keeps the lower answers: -1 stays -1, 0 stays 0 and any
    // set of flags becomes 1.
    result.SetInt(form == Keyword::IsDefined ? std::min(type->flags, 1) : type->flags);
  }
  return NextToken(bds);
}

bool MakePointer(BDS& bds, Value& result) {
  if (!NextTokenAfterAddressOf(bds)) return false;
  if (!bds.cursor.token.IsName()) return Fail(bds, Message::MakePointerNeedsName);
  result.SetText(MakeVarPointer(bds, VariableHere(bds, bds.cursor.token.name)));
  return NextToken(bds);
}

// The three forms share the lookup in the main level. PtrGlobalDefine marks the variable,
// PtrGlobalTest answers 1 or 0, and PtrGlobal gives a pointer only to a marked variable with a
// value.
bool GlobalForm(BDS& bds, Keyword form, Value& result) {
  const bool defines = form == Keyword::PtrGlobalDefine;
  // Only code at level 0 may define a global.
  if (defines && bds.levels.CurrentNumber() != 0) return FailPointerForm(bds, Message::HintMainScriptOnly);
  if (!(defines ? NextTokenAfterAddressOf(bds) : NextTokenUndeclared(bds))) return false;
  if (!bds.cursor.token.IsName()) return FailPointerForm(bds, Message::HintNotAVariableName);

  const Origin global{bds.cursor.token.name};
  VariableRecord* variable = bds.levels.Main().Declare(bds, global.name);
  if (!variable) return false;
  if (defines) variable->marks |= ORN_MARK_GLOBAL;
  const bool hasValue = variable->cell.flags != ORN_UNINITIALIZED;
  const bool isGlobal = variable->marks & ORN_MARK_GLOBAL;

  // The test reports a missing value or mark as 0, where PtrGlobal fails.
  if (form == Keyword::PtrGlobalTest) {
    result.SetInt(hasValue && isGlobal);
  } else if (defines || (hasValue && isGlobal)) {
    result.SetText(MakeVarPointer(bds, global));
  } else {
    return FailPointerForm(bds, hasValue ? Message::HintNotGlobal : Message::HintVariableNotFound);
  }
  return NextToken(bds);
}

// Persistent variables live in level 0, under a name that begins with their function's index.
bool PtrPersistent(BDS& bds, Value& result) {
  if (!NextTokenUndeclared(bds, kMaxPersistentName)) {
    // Always gives false; the first part only picks out the error that gets a more precise hint.
    return bds.error == Message::NameTooLong && FailPointerForm(bds, Message::HintPersistentNameTooLong);
  }
  if (!bds.cursor.token.IsName()) return FailPointerForm(bds, Message::HintNotAVariableName);
  const std::string name =
      Format("?%02x__", static_cast<uint16_t>(bds.place.function)) + bds.symbols.Name(bds.cursor.token.name);
  // Checked again because the prefix has no fixed length. Index 300 gives ?12c__, one character
  // more than index 5.
  if (name.size() > ORN_MAX_NAME_LENGTH) return FailPointerForm(bds, Message::HintPersistentNameTooLong);

  const Origin persistent{bds.symbols.Intern(name)};
  const VariableRecord* variable = bds.levels.Main().Declare(bds, persistent.name);
  if (!variable) return false;
  // Noted now, since evaluating the initial value can run other code before the answer is used.
  const bool isNew = variable->cell.flags == ORN_UNINITIALIZED;
  if (!NextToken(bds)) return false;
  if (!bds.cursor.token.Is(Keyword::Comma)) return Fail(bds, Message::WrongArgumentCount);

  Value initial(bds);
  // The initial value is evaluated on every call, which also moves the cursor past it, but stored
  // only while the variable is new. Later calls thus keep what the variable holds.
  if (!EvalNextExpression(bds, initial) || (isNew && !AssignVariable(bds, persistent, std::move(initial))))
    return false;
  result.SetText(MakeVarPointer(bds, persistent));
  return true;
}

bool RunForm(BDS& bds, Keyword form, Value& result) {
  switch (form) {
    case Keyword::Drop:
      return Drop(bds, result);
    case Keyword::IsDefined:
    case Keyword::VarType:
    case Keyword::ObjectTypeGet:
      return TypeForm(bds, form, result);
    case Keyword::MakePointer:
      return MakePointer(bds, result);
    case Keyword::PtrGlobal:
    case Keyword::PtrGlobalDefine:
    case Keyword::PtrGlobalTest:
      return GlobalForm(bds, form, result);
    case Keyword::PtrPersistent:
      return PtrPersistent(bds, result);
    default:
      // Any other keyword takes no arguments here: this steps past "(", and EvalForm then demands
      // ")".
      return NextToken(bds);
  }
}

}  // namespace

// Each form leaves the token after its arguments current, so the closing parenthesis is checked
// and passed in this one place.
bool EvalForm(BDS& bds, Keyword form, Value& result) {
  return RunForm(bds, form, result) && RequireClosingParenthesis(bds) && NextToken(bds);
}
