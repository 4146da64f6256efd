// Integers, character codes, and tests of what a value can be converted to.
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

void Abs(Call& call) { call.Return(std::abs(int64_t{call.Int(1)})); }

// The call gate has done the rounding.
void Int(Call& call) { call.Return(call.Int(1)); }

void IsNumber(Call& call) {
  call.Return(ValueToStringA(call.bds, call.Arg(1)) && ValueToFloat(call.bds, call.Arg(1)));
  call.bds.ClearError();
}

void IsInt(Call& call) {
  call.Return(ValueToStringA(call.bds, call.Arg(1)) && ValueToInt(call.bds, call.Arg(1), Floats::Refuse));
  call.bds.ClearError();
}

void Char2Num(Call& call) {
  const char* text = call.Text<char>(1).c_str();
  call.Return(IsLeadByte(text[0]) ? Byte(text[0]) << 8 | Byte(text[1]) : Byte(text[0]));
}

void Num2Char(Call& call) {
  const int code = call.Int(1);
  const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code), '\0'};
  call.Return(IsLeadByte(bytes[0]) ? bytes : bytes + 1);
}

void TickCount(Call& call) { call.Return(GetTickCount()); }

const BuiltinGroup kValueTestBuiltins = {
    {Keyword::Abs, Abs},           {Keyword::Char2Num, Char2Num}, {Keyword::GetTickCount, TickCount},
    {Keyword::Int, Int},           {Keyword::IsFloat, IsNumber},  {Keyword::IsInt, IsInt},
    {Keyword::IsNumber, IsNumber}, {Keyword::Num2Char, Num2Char},
};

}  // namespace
