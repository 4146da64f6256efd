#include "automation/member_syntax.h"

#include "automation/objects.h"
#include "automation/safe_arrays.h"
#include "automation/type_names.h"
#include "automation/variant_values.h"
#include "core/language/assignment.h"
#include "core/language/evaluator.h"
#include "core/language/scanner.h"
#include "core/values/conversion.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

size_t ChainLength(std::string_view text) {
  size_t length = WordLength(text);
  while (length > 0 && text.substr(length).starts_with('.')) length += 1 + WordLength(text.substr(length + 1));
  return length;
}

// A string counts without its quotes.
std::string_view TokenAsName(const BDS& bds) {
  const std::string_view text = TokenText(bds);
  return text.size() >= 2 && IsQuote(text.front()) ? text.substr(1, text.size() - 2) : text;
}

bool ReadFrom(BDS& bds, const Origin& origin, Value& value) {
  const ValueCell* cell = Resolve(bds, origin);
  if (!cell || !value.CopyFrom(*cell)) return FailUnlessFailed(bds, Message::NotAPointer);
  value.origin = origin;
  return true;
}

bool FollowPointer(BDS& bds, Value& value) {
  const auto target = ParseVarPointer(bds, value.Text<char>());
  return target && ReadFrom(bds, *target, value);
}

// Replaces an array of either kind by the element that the line names.
bool SelectElement(BDS& bds, Value& value) {
  const auto subscripts = ReadSubscripts(bds);
  if (!subscripts) return false;
  const Value array = std::move(value);
  if (!Is(array, ORN_ARRAY)) return SafeArrayElementGet(bds, array, *subscripts, value);

  const ArrayBlock& block = ArrayOf(array);
  if (block.dimensions == 0) return Fail(bds, Message::ArrayIsEmpty);
  if (subscripts->count != block.dimensions) return Fail(bds, Message::SubscriptCount);
  const auto index = CheckedIndex(bds, block, *subscripts);
  if (!index || !value.CopyFrom(block.cells[*index])) return false;
  value.origin = array.origin;
  value.origin.element = *index;
  return true;
}

}  // namespace

CParseObject::CParseObject(BDS& bds)
    : bds_(bds), chain_(TokenText(bds).substr(bds.cursor.token.chain.members)), found_(bds.cursor.token.chain) {}

std::string_view CParseObject::NextMember() {
  const std::string_view name = chain_.substr(0, chain_.find('.'));
  chain_.remove_prefix(std::min(name.size() + 1, chain_.size()));
  return name;
}

bool CParseObject::ReadObjectSource(Value& object, bool viaPointer) {
  const Origin variable = VariableHere(bds_, found_.object);
  if (!RequireVariable(bds_, variable.name)) return !viaPointer && Fail(bds_, Message::ObjectDoesNotExist);
  if (!ReadFrom(bds_, variable, object)) return false;
  if (viaPointer && Is(object, ORN_STRING)) {
    if (!FollowPointer(bds_, object)) return false;
    viaPointer = false;
  }

  if (!Is(object, ORN_ARRAY) && !HoldsSafeArray(object)) return !viaPointer || Fail(bds_, Message::NotAPointer);
  if (!SelectElement(bds_, object)) return false;
  if (!viaPointer) return true;
  const bool isPointer = ValueToStringA(bds_, object) && object.Text<char>().starts_with(kPointerPrefix);
  return isPointer ? FollowPointer(bds_, object) : Fail(bds_, Message::PointerLevelInaccessible);
}

bool CParseObject::ParseObjectVariable(Value& object) {
  return ReadObjectSource(object, found_.viaPointer) && MakeComObject(bds_, object);
}

std::optional<std::string_view> CParseObject::ReadMemberName() {
  if (!chain_.empty()) return NextMember();
  if (!RestOfLine(bds_).starts_with('.')) return std::nullopt;
  SkipBlanks(bds_);
  ++bds_.cursor.prog;
  if (AtLineEnd(bds_)) return Fail(bds_, Message::ExpressionPastEnd);

  // The tokenizer would take a member's name for a keyword or a variable.
  SkipBlanks(bds_);
  chain_ = RestOfLine(bds_).substr(0, ChainLength(RestOfLine(bds_)));
  bds_.cursor.prog += chain_.size();
  if (!chain_.empty()) return NextMember();
  return NextTokenUndeclared(bds_) ? std::optional(TokenAsName(bds_)) : std::nullopt;
}

std::optional<std::string_view> CParseObject::ReadConstantName() {
  const auto name = ReadMemberName();
  if (!name || !chain_.empty()) return FailUnlessFailed(bds_, Message::ExpressionPastEnd);
  if (!RestOfLine(bds_).starts_with('(')) return name;
  if (!NextToken(bds_) || !NextToken(bds_)) return std::nullopt;
  if (!bds_.cursor.token.Is(Keyword::RightParen)) return Fail(bds_, Message::WrongArgumentCount);
  return name;
}

// "type:" before an argument. A lone ":" says that there is none, so that the argument may be a concatenation.
bool CParseObject::ParseTypePrefix(MemberArgument& argument, bool forDotNet) {
  if (bds_.cursor.token.Is(Keyword::Colon)) return NextToken(bds_);
  const std::string_view rest = RestOfLine(bds_);
  if (!rest.starts_with(':') || rest.starts_with("::")) return true;
  if (forDotNet && bds_.cursor.token.Is(Keyword::OleObject)) {
    argument.clrType = TokenText(bds_);
    return NextToken(bds_) && NextToken(bds_);
  }
  const auto type = ParseVarTypeName(TokenAsName(bds_));
  // A quoted text that stands apart from the colon cannot be a misspelt type: `"key" : i` is a concatenation.
  const Cursor& cursor = bds_.cursor;
  if (!type && cursor.token.type == TokenClass::String && IsBlank(cursor.line[cursor.prog])) return true;
  if (!type) return Fail(bds_, Message::UnsupportedVariantType);
  argument.type = *type;
  return NextToken(bds_) && NextToken(bds_);
}

bool CParseObject::ParseArgument(MemberArgument& argument, bool named, bool forDotNet) {
  const Token& token = bds_.cursor.token;
  if (token.Is(Keyword::Comma)) {
    argument.value.Adopt({.variant = OmittedArgument(), .flags = ORN_VARIANT});
    argument.type = VT_ERROR;
    return !named || Fail(bds_, Message::NamedArgumentSyntax);
  }
  if (!ParseTypePrefix(argument, forDotNet)) return false;
  if (named) {
    argument.name = TokenAsName(bds_);
    if (!NextToken(bds_)) return false;
    if (argument.name.empty() || !token.Is(Keyword::Assign)) return Fail(bds_, Message::NamedArgumentSyntax);
    if (!NextToken(bds_)) return false;
  }
  if (!EvalExpression(bds_, argument.value)) return false;
  return token.Is(Keyword::RightParen) || token.Is(Keyword::Comma) || token.Is(Keyword::DoubleColon) ||
         Fail(bds_, Message::MemberCallSyntax);
}

bool CParseObject::ParseArguments(std::vector<MemberArgument>& arguments, bool forDotNet) {
  constexpr size_t kUsualCount = 4;
  if (!chain_.empty() || !RestOfLine(bds_).starts_with('(')) return true;
  if (!NextToken(bds_)) return false;
  arguments.reserve(kUsualCount);
  const Token& token = bds_.cursor.token;
  for (bool named = false; !token.Is(Keyword::RightParen);) {
    named |= token.Is(Keyword::DoubleColon);
    if (!NextToken(bds_)) return false;
    if (token.Is(Keyword::RightParen) || token.Is(Keyword::DoubleColon)) continue;
    if (!ParseArgument(arguments.emplace_back(MemberArgument{Value(bds_)}), named, forDotNet)) return false;
  }
  return true;
}

bool CParseObject::IsAssignmentAhead() const { return chain_.empty() && StartsWithAssignment(RestOfLine(bds_)); }

bool CParseObject::ParsePutValue(Value& value) {
  if (bds_.pendingTarget || !bds_.assignmentAllowed) return FailMisplacedAssignment(bds_);
  return NextToken(bds_) && EvalNextExpression(bds_, value) && RequireLineEnd(bds_);
}
