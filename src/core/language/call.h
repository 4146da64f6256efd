// What a built-in is written against. builtins/data/strings.cpp is the model to follow.
#pragma once

#include <concepts>
#include <initializer_list>
#include <span>

#include "core/bds.h"
#include "core/values/arrays.h"

// One call of a built-in. Arguments count from 1 and have been converted as the keyword's row says; they and their
// texts stay valid for the whole call, whatever script code runs meanwhile. The result starts as the integer 0.
class Call {
 public:
  Call(BDS& engine, Keyword keyword, std::span<Value> arguments, Value& result, bool wide = false)
      : bds(engine), keyword_(keyword), arguments_(arguments), result_(result), wide_(wide) {}

  Keyword Id() const { return keyword_; }
  // Whether the arguments that take the call's width are 16-bit text.
  bool IsWide() const { return wide_; }

  int Count() const { return static_cast<int>(arguments_.size()); }
  bool Has(int position) const { return position <= Count(); }
  std::span<Value> Arguments() const { return arguments_; }
  Value& Arg(int position) const { return arguments_[position - 1]; }

  // An omitted argument gives the fallback.
  int Int(int position, int fallback = 0) const { return Has(position) ? Arg(position).integer : fallback; }
  double Float(int position) const { return Has(position) ? Arg(position).real : 0; }
  template <class Char>
  CText<Char> Text(int position, CText<Char> fallback = {}) const {
    return Has(position) ? Arg(position).Text<Char>() : fallback;
  }
  ArrayBlock& Array(int position) const { return ArrayOf(Arg(position)); }

  // Integers of any type are cut to 32 bits; a text ends at its first zero.
  void Return(std::integral auto number) { result_.SetInt(static_cast<int>(number)); }
  void Return(std::floating_point auto number) { result_.SetFloat(number); }
  void Return(std::string_view text) { result_.SetText(text); }
  void Return(std::wstring_view text) { result_.SetText(text); }
  void Return(Value&& value) { result_ = std::move(value); }
  Value& Result() const { return result_; }

  void Fail(Message error) { bds.error = error; }

  BDS& bds;

 private:
  Keyword keyword_;
  std::span<Value> arguments_;
  Value& result_;
  bool wide_;
};

using BuiltinHandler = void (*)(Call&);

// One handler from the two instances of a template.
template <BuiltinHandler ForNarrow, BuiltinHandler ForWide>
void ByCallWidth(Call& call) {
  call.IsWide() ? ForWide(call) : ForNarrow(call);
}

struct Builtin {
  Keyword keyword;
  BuiltinHandler handler;
};

// A file declares its built-ins with one of these at namespace scope; that enters them in the call gate's table.
struct BuiltinGroup {
  BuiltinGroup(std::initializer_list<Builtin> builtins);
};

// The same for built-ins that can cause window messages, so that their statement must be followed by a pump.
struct PostingBuiltinGroup {
  PostingBuiltinGroup(std::initializer_list<Builtin> builtins);
};

// Converts the arguments by their type codes and runs the built-in, host or extender function. A function whose row
// says that it reads its own arguments finds "(" as the current token, and leaves ")" there.
bool CallBuiltin(BDS& bds, Keyword keyword, uint64_t argumentTypes, std::span<Value> arguments, Value& result);
