#include "core/language/assignment.h"

#include "core/diagnostics/error_info.h"
#include "core/language/evaluator.h"
#include "core/language/handlers.h"
#include "core/language/scanner.h"
#include "core/values/foreign_values.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

// The right-hand side can drop or rebuild anything, so the target is looked up again when it is stored.
struct Target {
  Origin variable;
  std::optional<Subscripts> subscripts;
};

bool IsArrayElementAssignment(const BDS& bds) {
  const auto rest = TextAfterSubscripts(RestOfLine(bds));
  return rest && StartsWithAssignment(*rest);
}

// The variable that "*name" or "*name[subscripts]" points to.
std::optional<Origin> PointerTarget(BDS& bds) {
  const Origin holder = VariableHere(bds, bds.cursor.token.name);
  const VariableRecord* variable = RequireVariable(bds, holder.name);
  if (!variable) return std::nullopt;

  std::optional<Origin> target;
  if (Is(variable->cell, ORN_ARRAY) && RestOfLine(bds).starts_with('[') && NextToken(bds)) {
    const Element element = EvalElement(bds, holder, ArrayOf(variable->cell));
    if (element.cell) target = ParseVarPointer(bds, TextOf<char>(bds, *element.cell));
  } else {
    target = ParseVarPointer(bds, TextOf<char>(bds, variable->cell));
  }
  if (target && !Resolve(bds, *target)) return Fail(bds, Message::NotAPointer);
  return target;
}

ValueCell* CellOf(BDS& bds, const Target& target) {
  VariableTable& table = bds.levels.At(target.variable.level);
  VariableRecord* variable = table.Declare(bds, target.variable.name);
  if (!variable || !target.subscripts) return variable ? &variable->cell : nullptr;
  if (!Is(variable->cell, ORN_ARRAY)) return Fail(bds, Message::ArrayDataInaccessible);
  const ArrayBlock& array = ArrayOf(variable->cell);
  const auto index = CheckedIndex(bds, array, *target.subscripts);
  return index ? &array.cells[*index] : nullptr;
}

bool Store(BDS& bds, const Target& target, Value& value, AssignedValue assigned) {
  ValueCell* cell = CellOf(bds, target);
  if (!cell) return false;
  if (!target.subscripts) {
    VariableTable& table = bds.levels.At(target.variable.level);
    table.lastAssigned = table.SlotOf(*table.Find(target.variable.name));
  }
  Value copy(bds);
  if ((assigned == AssignedValue::Keep || bds.Observed()) && !copy.CopyFrom(value)) return false;
  StoreValue(bds, *cell, std::move(value));
  if (assigned == AssignedValue::Keep || bds.Observed()) value = std::move(copy);
  return true;
}

// A failed assignment leaves 0 in its target, unless a handler function supplies a value.
[[gnu::noinline]] bool Recover(BDS& bds, const Target& target, Value& value, bool mayBeHandled) {
  const Message error = bds.error;
  if (ValueCell* cell = CellOf(bds, target)) StoreValue(bds, *cell, Value(bds));
  bds.error = error;
  if (!mayBeHandled || !AskHandlerForValue(bds, value) || !Store(bds, target, value, AssignedValue::Discard))
    return false;
  bds.errors.extraCode = Number(error);
  return Fail(bds, Message::Handled);
}

bool IsOwnArray(BDS& bds, const Target& target, const Value& value) {
  const ValueCell* cell = Resolve(bds, target.variable);
  return !target.subscripts && Is(value, ORN_ARRAY) && cell && Is(*cell, ORN_ARRAY) &&
         &ArrayOf(*cell) == &ArrayOf(value);
}

// With "=" as the next token.
bool Assign(BDS& bds, const Target& target, Value& value, AssignedValue assigned) {
  if (!NextToken(bds)) return false;
  bds.pendingTarget = target.variable;
  if (!CatchOutOfMemory(bds, [&] { return NextToken(bds) && EvalLogical(bds, value); })) {
    return Recover(bds, target, value, true);
  }
  if (!RequireLineEnd(bds)) return !IsOwnArray(bds, target, value) && Recover(bds, target, value, false);
  if (target.subscripts && Is(value, ORN_ARRAY)) {
    Fail(bds, Message::EmbeddedArray);
    return Recover(bds, target, value, false);
  }
  return Store(bds, target, value, assigned);
}

}  // namespace

bool EvalStatement(BDS& bds, Value& result, bool viaPointer, AssignedValue assigned) {
  const Restorer allowed(bds.assignmentAllowed, true);
  if (!bds.cursor.token.IsName()) {
    if (viaPointer && bds.cursor.token.Is(Keyword::OleObject)) bds.cursor.token.chain.viaPointer = true;
    return EvalLogical(bds, result);
  }

  const Token name = bds.cursor.token;
  const auto variable = viaPointer ? PointerTarget(bds) : VariableHere(bds, name.name);
  if (!variable) return false;
  if (StartsWithAssignment(RestOfLine(bds))) return Assign(bds, {*variable}, result, assigned);

  const ValueCell* cell = Resolve(bds, *variable);
  if (cell && (cell->flags & (ORN_ARRAY | ORN_VARIANT)) && IsArrayElementAssignment(bds)) {
    if (Foreign().isArray(*cell)) return NextToken(bds) && Foreign().elementPut(bds, *variable, result);
    if (Is(*cell, ORN_ARRAY)) {
      result.SetArray(ArrayOf(*cell));
      const Target element{*variable, NextToken(bds) ? EvalSubscripts(bds, result) : std::nullopt};
      return element.subscripts && Assign(bds, element, result, assigned);
    }
  }
  bds.cursor.token = name;
  return EvalLogical(bds, result);
}

bool IsAssignmentAhead(BDS& bds) {
  const std::string_view rest = RestOfLine(bds);
  if (!rest.starts_with('[')) return StartsWithAssignment(rest);
  const VariableRecord* variable = bds.Variables().Find(bds.cursor.token.name);
  return variable && Is(variable->cell, ORN_ARRAY) && IsArrayElementAssignment(bds);
}

Failure FailMisplacedAssignment(BDS& bds) {
  return Fail(bds, Message::AssignmentNotLegal, Message::HintUseDoubleEquals);
}
