#include <cmath>

#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/language/functions.h"
#include "core/language/operators.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

// In the order of the FloatConstant and TextConstant numbers in keywords.def.
constexpr double kFloatValues[] = {3.141592653589793,
                                   2.718281828459045,
                                   0.017453292519943,
                                   57.29577951308232,
                                   6.6256e-34,
                                   6.6252e-27,
                                   32.174,
                                   9.80665,
                                   1.66043e-27,
                                   6.02252e+23,
                                   1.38054e-23,
                                   8.8541853e-12,
                                   0.5772156649015339,
                                   96487.0,
                                   1.618033988749895,
                                   6.67e-11,
                                   299792500.0,
                                   1.256637,
                                   206.265,
                                   186272.0};
constexpr std::string_view kTextValues[] = {"\r\n", "\t", "\r", "\n"};

// Room for a call's arguments, of which only those in use are constructed.
class ArgumentList {
 public:
  ArgumentList() {}
  ArgumentList(const ArgumentList&) = delete;
  ~ArgumentList() { std::destroy_n(values_, count_); }

  Value& Add(BDS& bds) { return *std::construct_at(&values_[count_++], bds); }
  int Count() const { return count_; }
  std::span<Value> Values() { return {values_, static_cast<size_t>(count_)}; }

 private:
  int count_ = 0;
  union {
    Value values_[ORN_MAX_ARGUMENTS];
  };
};

bool ReadOpeningParenthesis(BDS& bds) {
  const std::string_view name = TokenText(bds);
  if (!NextToken(bds)) return false;
  if (bds.cursor.token.Is(Keyword::LeftParen)) return true;
  AddErrorInfo(bds, std::string(name) + ' ' + MessageText(Message::HintNoOpenParenthesis));
  return Fail(bds, Message::OpeningParenthesisMissing);
}

bool ReadArguments(BDS& bds, int required, int most, ArgumentList& arguments) {
  const Token& token = bds.cursor.token;
  if (!NextToken(bds)) return false;
  while (arguments.Count() < most && !(token.Is(Keyword::RightParen) && arguments.Count() >= required)) {
    if (arguments.Count() > 0) {
      if (!token.Is(Keyword::Comma)) break;
      if (!NextToken(bds)) return false;
    }
    if (!EvalExpression(bds, arguments.Add(bds))) return false;
    if (arguments.Count() < required && !token.Is(Keyword::Comma)) {
      return Fail(bds, Message::IllegalDelimiter, Message::HintMoreParameters);
    }
  }
  return RequireClosingParenthesis(bds);
}

[[gnu::noinline]] bool EvalUdfCall(BDS& bds, Value& result) {
  // The functions can be removed while this line is running.
  const size_t index = Id(bds.cursor.token.id) - kFirstUdfId;
  if (index >= bds.functions.size()) return Fail(bds, Message::UdfWithoutBody);
  const int count = static_cast<int>(bds.functions[index]->parameters.size());
  ArgumentList arguments;
  return ReadOpeningParenthesis(bds) && ReadArguments(bds, count, count, arguments) &&
         InvokeUdf(bds, static_cast<int>(index), arguments.Values(), result) && NextToken(bds);
}

[[gnu::noinline]] bool EvalBuiltinCall(BDS& bds, Value& result) {
  const Keyword keyword = bds.cursor.token.id;
  const KeywordEntry& row = bds.names.Row(Id(keyword));
  const uint64_t types = row.argumentTypes;
  const int required = RequiredCount(row);
  const int most = required + OptionalCount(row);
  const bool readsOwn = required == ORN_OWN_ARGUMENTS;
  if (!readsOwn && most > ORN_MAX_ARGUMENTS) return Fail(bds, Message::TooManyArgumentsDefined);

  ArgumentList arguments;
  if (keyword != Keyword::OleObject && !ReadOpeningParenthesis(bds)) return false;
  if (!readsOwn && !ReadArguments(bds, required, most, arguments)) return false;
  return CallBuiltin(bds, keyword, types, arguments.Values(), result) && NextToken(bds);
}

// With "[" current, for a variable that holds an array of either kind.
[[gnu::noinline]] bool ReadElement(BDS& bds, const Origin& variable, const ValueCell& cell, Value& result,
                                   bool mustBeDefined) {
  if (!Is(cell, ORN_ARRAY)) return Foreign().elementGet(bds, variable, result) && NextToken(bds);
  const Element element = EvalElement(bds, variable, ArrayOf(cell));
  if (!element.cell) return false;
  if (mustBeDefined && element.cell->flags == ORN_UNDEFINED) return Fail(bds, Message::UninitializedElement);
  if (!result.CopyFrom(*element.cell)) return false;
  result.origin = element.origin;
  return NextToken(bds);
}

bool HasElements(const ValueCell& cell) { return Is(cell, ORN_ARRAY) || Foreign().isArray(cell); }

bool EvalVariable(BDS& bds, Value& result) {
  const Origin origin = VariableHere(bds, bds.cursor.token.name);
  const VariableRecord* variable = bds.Variables().Find(origin.name);
  if (!variable || !HasValue(variable->cell)) return NextToken(bds) && RequireVariable(bds, origin.name, Report::Yes);
  if (!NextToken(bds)) return false;
  if (bds.cursor.token.Is(Keyword::LeftBracket) && HasElements(variable->cell)) {
    return ReadElement(bds, origin, variable->cell, result, true);
  }
  if (!result.CopyFrom(variable->cell)) return false;
  result.origin = origin;
  return true;
}

bool TakeAddress(BDS& bds, Value& operand) {
  if (!operand.origin || operand.origin.element != Origin::kWholeVariable) return Fail(bds, Message::InvalidAddressOf);
  operand.SetText(MakeVarPointer(bds, operand.origin));
  return true;
}

bool Dereference(BDS& bds, Value& operand) {
  if (!bds.cursor.token.Is(Keyword::LeftBracket)) return GetViaPointer(bds, operand, operand.Text<char>());
  const auto variable = ParseVarPointer(bds, operand.Text<char>());
  if (!variable) return false;
  const ValueCell* cell = Resolve(bds, *variable);
  if (!cell) return Fail(bds, Message::NotAPointer);
  return !HasElements(*cell) || ReadElement(bds, *variable, *cell, operand, false);
}

[[gnu::noinline]] bool EvalUnary(BDS& bds, Value& result) {
  const Keyword op = bds.cursor.token.id;
  if (!(op == Keyword::Ampersand ? NextTokenAfterAddressOf(bds) : NextToken(bds))) return false;
  if (op == Keyword::Star && bds.cursor.token.Is(Keyword::OleObject)) {
    bds.cursor.token.chain.viaPointer = true;
    return EvalPrimary(bds, result);
  }
  if (!EvalPrimary(bds, result)) return false;
  if (op == Keyword::Ampersand) return TakeAddress(bds, result);
  return op == Keyword::Star && Is(result, ORN_STRING) ? Dereference(bds, result) : ApplyUnaryOperator(bds, op, result);
}

void SetConstant(Value& result, uint32_t word) {
  const size_t number = word & 0x1F;
  if ((word & ~0xFFu) == kFloatConstants) {
    result.SetFloat(number < std::size(kFloatValues) ? kFloatValues[number] : 0);
  } else if ((word & ~0xFFu) == kTextConstants) {
    result.SetText(number < std::size(kTextValues) ? kTextValues[number] : "");
  } else {
    result.SetInt(static_cast<int>(word));
  }
}

[[gnu::noinline]] void SetStringLiteral(Value& result, std::string_view written) {
  const std::string_view quote = written.substr(0, 1);
  std::string_view rest = written.substr(1);
  size_t end = FindFirstOf(rest, quote);
  if (end == rest.npos || end + 1 == rest.size()) return result.SetText(rest.substr(0, end));

  std::string text;
  for (; end != rest.npos && end + 1 < rest.size(); end = FindFirstOf(rest, quote)) {
    text += rest.substr(0, end + 1);
    rest.remove_prefix(end + 2);
  }
  result.SetText(text.append(rest.substr(0, end)));
}

bool EvalParenthesized(BDS& bds, Value& result) {
  if (!EvalNextExpression(bds, result)) return false;
  return bds.cursor.token.Is(Keyword::RightParen) ? NextToken(bds) : Fail(bds, Message::UnbalancedParenthesis);
}

bool EvalKeyword(BDS& bds, Value& result) {
  if (!HasStackRoom(bds)) return false;
  const Token token = bds.cursor.token;
  switch (token.kind) {
    case ORN_KIND_FUNCTION:
      return IsUdfId(Id(token.id)) ? EvalUdfCall(bds, result) : EvalBuiltinCall(bds, result);
    case ORN_KIND_UNARY_OPERATOR:
      return EvalUnary(bds, result);
    case ORN_KIND_FORM:
      return ReadOpeningParenthesis(bds) && EvalForm(bds, token.id, result);
    case ORN_KIND_CONSTANT:
      SetConstant(result, bds.names.Row(Id(token.id)).counts);
      return NextToken(bds);
    case Token::kDisabledKind:
      return Fail(bds, Message::FunctionDisabled);
    default:
      return token.Is(Keyword::LeftParen) ? EvalParenthesized(bds, result) : Fail(bds, Message::IllegalSyntax);
  }
}

}  // namespace

bool EvalPrimary(BDS& bds, Value& result) {
  const Token& token = bds.cursor.token;
  switch (token.type) {
    case TokenClass::Name:
      return EvalVariable(bds, result);
    case TokenClass::Keyword:
      return EvalKeyword(bds, result);
    case TokenClass::Integer:
      result.SetInt(token.integer);
      break;
    case TokenClass::Float:
      if (std::isinf(token.real)) return Fail(bds, Message::MathOverflow);
      result.SetFloat(token.real);
      break;
    case TokenClass::String:
      IsQuote(TokenText(bds).front()) ? SetStringLiteral(result, TokenText(bds)) : result.SetText(TokenText(bds));
      break;
    case TokenClass::End:
      return Fail(bds, Message::IllegalSyntax);
  }
  return NextToken(bds);
}

std::optional<Subscripts> EvalSubscripts(BDS& bds, const Value& array) {
  if (ArrayOf(array).dimensions == 0) return Fail(bds, Message::ArrayIsEmpty);
  if (!HasStackRoom(bds)) return std::nullopt;
  const Token& token = bds.cursor.token;
  Subscripts subscripts;
  do {
    Value subscript(bds);
    if (!EvalNextExpression(bds, subscript)) return std::nullopt;
    if (!token.Is(Keyword::Comma) && !token.Is(Keyword::RightBracket)) return Fail(bds, Message::SubscriptSyntax);
    if (!Is(subscript, ORN_INT) && !ValueToInt(bds, subscript)) return Fail(bds, Message::SubscriptNotNumeric);
    const auto value = static_cast<uint32_t>(subscript.integer);
    if (value >= ArrayOf(array).sizes[subscripts.count]) return Fail(bds, Message::SubscriptOutOfBounds);
    subscripts.values[subscripts.count++] = value;
  } while (token.Is(Keyword::Comma) && subscripts.count < ArrayOf(array).dimensions);

  if (token.Is(Keyword::Comma) || subscripts.count != ArrayOf(array).dimensions)
    return Fail(bds, Message::SubscriptCount);
  return subscripts;
}

Element EvalElement(BDS& bds, const Origin& variable, ArrayBlock& block) {
  Element element{Value(bds), variable};
  element.array.SetArray(block);
  const auto subscripts = EvalSubscripts(bds, element.array);
  if (const auto index = subscripts ? CheckedIndex(bds, ArrayOf(element.array), *subscripts) : std::nullopt) {
    element.origin.element = *index;
    element.cell = &ArrayOf(element.array).cells[*index];
  }
  return element;
}
