// Functions of one float, and random numbers.
#include <cmath>

#include "base/random.h"
#include "core/language/call.h"
#include "core/language/operators.h"

namespace {

// Errors are told from argument and result: the C library's own reports differ between its variants.
template <double (*Function)(double)>
void FpMathFunction(Call& call) {
  const double x = call.Float(1);
  const double result = Function(x);
  call.Return(result);
  if (std::isnan(x)) return call.Fail(Message::NotANumber);
  if (std::isfinite(x) || std::isnan(result)) call.Fail(MathError(result, x == 0));
}

// Seeded sequences depend on every step here, the extension of the sign included.
void Random(Call& call) {
  const int64_t highest = call.Int(1);
  if (highest <= 0) return;
  uint32_t bits = NextRandom();
  bits |= NextRandom() << 15;
  bits |= NextRandom() << 30;
  call.Return((static_cast<int32_t>(bits) & INT64_MAX) % (highest + 1));
}

const BuiltinGroup kMathBuiltins = {
    {Keyword::Acos, FpMathFunction<acos>},   {Keyword::Asin, FpMathFunction<asin>},
    {Keyword::Atan, FpMathFunction<atan>},   {Keyword::Ceiling, FpMathFunction<ceil>},
    {Keyword::Cos, FpMathFunction<cos>},     {Keyword::Cosh, FpMathFunction<cosh>},
    {Keyword::Exp, FpMathFunction<exp>},     {Keyword::Fabs, FpMathFunction<fabs>},
    {Keyword::Floor, FpMathFunction<floor>}, {Keyword::Log10, FpMathFunction<log10>},
    {Keyword::Loge, FpMathFunction<log>},    {Keyword::Random, Random},
    {Keyword::Sin, FpMathFunction<sin>},     {Keyword::Sinh, FpMathFunction<sinh>},
    {Keyword::Sqrt, FpMathFunction<sqrt>},   {Keyword::Tan, FpMathFunction<tan>},
    {Keyword::Tanh, FpMathFunction<tanh>},
};

}  // namespace
