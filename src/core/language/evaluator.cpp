/*
 * Evaluates expressions by precedence climbing. EvalAbove reads an operand and then, while the
 * current token is an operator tighter than its floor, has ApplyOperator read the right side
 * through EvalAbove again and fold it into the left value. All of them share the current token in
 * bds.cursor, which after each step is the first one not yet used. Joining text onto the variable
 * being assigned takes a separate path that avoids copying a long text.
 */
#include "core/language/evaluator.h"

#include "core/diagnostics/error_info.h"
#include "core/language/assignment.h"
#include "core/language/comparison.h"
#include "core/language/operators.h"
#include "core/values/variables.h"

namespace {

// Binary operators from the loosest to the tightest. All associate to the left.
enum Precedence : uint8_t {
  // Must stay first: its value 0 is what unlisted keywords get in the table, and as it is above no
  // floor it ends every operator loop.
  kNoOperator,
  kLogical,
  kBitwise,
  kRelational,
  kConcatenation,
  kShift,
  kAdditive,
  kMultiplicative,
  kPower
};

// Assign has a level only so that a stray "=" reaches ApplyOperator, which reports it as
// misplaced.
constexpr auto kPrecedences = [] {
  using enum Keyword;
  std::array<Precedence, kKeywordCount> table{};
  const auto set = [&table](Precedence level, std::initializer_list<Keyword> operators) {
    for (const Keyword op : operators) table[Id(op)] = level;
  };
  set(kLogical, {LogicalAnd, LogicalOr});
  set(kBitwise, {Ampersand, Caret, Bar});
  set(kRelational, {Equal, NotEqual, Unequal, Less, LessEqual, Greater, GreaterEqual, Assign});
  set(kConcatenation, {Colon});
  set(kShift, {ShiftLeft, ShiftRight});
  set(kAdditive, {Plus, Minus});
  set(kMultiplicative, {Star, Slash, Mod});
  set(kPower, {Power});
  return table;
}();

Precedence PrecedenceOf(const Token& token) {
  // Ids past the table, which are not built-in keywords, are never operators.
  const auto id = static_cast<uint16_t>(token.id);
  return id < kKeywordCount ? kPrecedences[id] : kNoOperator;
}

bool EvalAbove(BDS& bds, Precedence floor, Value& left);

// The operator's own level is the floor, so an operator of the same level ends the right operand.
// In 10 - 4 - 3 the first right operand is 4, which gives 6 and then 3.
bool EvalRightOperand(BDS& bds, Precedence level, Value& right) {
  return NextToken(bds) && EvalAbove(bds, level, right);
}

// The variable being assigned, when it shares its long text with the value.
ValueCell* TargetSharingText(BDS& bds, const Value& value) {
  // The flags must match exactly, as a value that is also a number has more than its text to keep.
  if (value.flags != ORN_STRING && value.flags != ORN_UNICODE) return nullptr;
  if (!value.origin || value.origin != bds.pendingTarget) return nullptr;
  const auto textOf = [&value](const ValueCell& cell) { return value.flags == ORN_STRING ? cell.text : cell.wideText; };
  ValueCell* target = Resolve(bds, value.origin);
  const bool shares = target && target->flags == value.flags && textOf(*target) == textOf(value);
  return shares ? target : nullptr;
}

// "s = s : a : b" for a long s. The tail is joined first; then the variable, which is about to be overwritten, lets go
// of its text, so that the text can grow where it is.
[[gnu::noinline]] bool ExtendTarget(BDS& bds, Value& left) {
  Value tail(bds);
  // The tail starts in the width of `left`.
  left.flags == ORN_STRING ? tail.SetText("") : tail.SetText(L"");
  while (bds.cursor.token.Is(Keyword::Colon)) {
    Value piece(bds);
    if (!EvalRightOperand(bds, kConcatenation, piece) || !ConcatenateValues(bds, tail, piece)) return false;
  }
  // The variable is looked up again because evaluating the pieces may have changed it. It may be
  // emptied only if the line ends here, since anything after the chain could still read it.
  ValueCell* target = bds.cursor.token.IsEnd() ? TargetSharingText(bds, left) : nullptr;
  // Storing an empty value releases the variable's hold on the text, while `left` keeps its own.
  if (target) StoreValue(bds, *target, Value(bds));
  return ConcatenateValues(bds, left, tail);
}

bool ApplyOperator(BDS& bds, Precedence level, Value& left) {
  const Keyword op = bds.cursor.token.id;
  if (op == Keyword::Assign) return FailMisplacedAssignment(bds);
  // ExtendTarget takes the whole chain of ":" operators, not just this one.
  if (level == kConcatenation && TargetSharingText(bds, left)) return ExtendTarget(bds, left);

  Value right(bds);
  if (!EvalRightOperand(bds, level, right)) return false;
  if (level == kRelational) return CompareValues(bds, op, left, right);
  return level == kConcatenation ? ConcatenateValues(bds, left, right) : ApplyBinaryOperator(bds, op, left, right);
}

// An operand and all operators that bind tighter than `floor`.
bool EvalAbove(BDS& bds, Precedence floor, Value& left) {
  if (!EvalPrimary(bds, left)) return false;
  // With 2 + 3 * 4 the right side of "+" is read with floor kAdditive, so it takes in "* 4" and
  // gives 12 before the sum is made.
  for (Precedence level; (level = PrecedenceOf(bds.cursor.token)) > floor;) {
    if (!ApplyOperator(bds, level, left)) return false;
  }
  return true;
}

}  // namespace

bool EvalLogical(BDS& bds, Value& result) { return EvalAbove(bds, kNoOperator, result); }

bool EvalExpression(BDS& bds, Value& result) {
  // Assignments are forbidden for everything nested in this expression; the earlier setting
  // returns on every way out.
  const Restorer allowed(bds.assignmentAllowed, false);
  if (bds.cursor.token.IsName() && IsAssignmentAhead(bds)) return FailMisplacedAssignment(bds);
  return EvalLogical(bds, result);
}

bool RequireLineEnd(BDS& bds) {
  return bds.cursor.token.IsEnd() || Fail(bds, Message::ExpressionPastEnd, Message::HintExtraCharacters);
}

// Leaves ")" as the current token.
bool RequireClosingParenthesis(BDS& bds) {
  return bds.cursor.token.Is(Keyword::RightParen) ||
         Fail(bds, Message::WrongArgumentCount, Message::HintMissingParenthesis);
}
