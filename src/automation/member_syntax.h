// The reading of "object.member(arguments).member = value" from the current line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/bds.h"

struct MemberArgument {
  Value value;
  VARTYPE type = VT_EMPTY;   // from a prefix such as "I4:"
  std::string_view clrType;  // from a prefix such as "System.Int64:"
  std::string_view name;     // empty for a positional argument
};

// It starts with the chain, "object.member.member", as the current token, and takes the object's name and the "*"
// before it from the token. The names that it hands out are views into the line. False and nothing mean that the error
// word is set, unless a function says otherwise.
class CParseObject {
 public:
  explicit CParseObject(BDS& bds);

  // Reads the variable with its subscripts, and gives the object in it as an object value that names its origin.
  bool ParseObjectVariable(Value& object);
  // Nothing, without an error, when no member follows.
  std::optional<std::string_view> ReadMemberName();
  std::optional<std::string_view> ReadConstantName();
  // The list in parentheses, if the member has one.
  bool ParseArguments(std::vector<MemberArgument>& arguments, bool forDotNet);
  bool IsAssignmentAhead() const;
  bool ParsePutValue(Value& value);

 private:
  std::string_view NextMember();
  bool ReadObjectSource(Value& object, bool viaPointer);
  bool ParseArgument(MemberArgument& argument, bool named, bool forDotNet);
  bool ParseTypePrefix(MemberArgument& argument, bool forDotNet);

  BDS& bds_;
  std::string_view chain_;  // the members that have been passed in the line, but not handed out
  MemberChain found_;       // by the scanner
};
