// Expressions. Each function starts with the first token of what it evaluates as the current token and, unless it says
// otherwise, leaves the first token after it current. False means that the error word is set.
#pragma once

#include <optional>

#include "core/bds.h"
#include "core/language/tokenizer.h"
#include "core/values/arrays.h"

// An expression where an assignment is not legal: an argument, a subscript, a condition.
bool EvalExpression(BDS& bds, Value& result);

// The same after reading its first token.
inline bool EvalNextExpression(BDS& bds, Value& result) { return NextToken(bds) && EvalExpression(bds, result); }

// The operators and operands alone, without the tests for a misplaced assignment.
bool EvalLogical(BDS& bds, Value& result);

// One operand with its unary operators.
bool EvalPrimary(BDS& bds, Value& result);

// With "(" current: Drop, IsDefined or another function that takes names rather than values.
bool EvalForm(BDS& bds, Keyword form, Value& result);

// With "[" current, reads the subscripts of an element of the array that `array` holds, and leaves "]" current.
std::optional<Subscripts> EvalSubscripts(BDS& bds, const Value& array);

// With "[" current, finds that element of the array in a variable, and leaves "]" current. The cell is null after an
// error. `array` keeps it alive.
struct Element {
  Value array;
  Origin origin;
  ValueCell* cell = nullptr;
};
Element EvalElement(BDS& bds, const Origin& variable, ArrayBlock& block);

// Fails unless the current token ends the line.
bool RequireLineEnd(BDS& bds);

// Fails unless the current token is the ")" of an argument list.
bool RequireClosingParenthesis(BDS& bds);

// For a built-in that reads its own arguments: evaluates each and hands it to `take`, which may answer false to stop.
// A wrong delimiter gives `syntaxError`.
template <class Take>
bool ForEachArgument(BDS& bds, Message syntaxError, Take take) {
  do {
    Value argument(bds);
    if (!EvalNextExpression(bds, argument)) return false;
    const Token& next = bds.cursor.token;
    if (!next.Is(Keyword::Comma) && !next.Is(Keyword::RightParen)) return Fail(bds, syntaxError);
    if (!take(argument)) return false;
  } while (bds.cursor.token.Is(Keyword::Comma));
  return true;
}
