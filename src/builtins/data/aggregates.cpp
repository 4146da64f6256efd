// Average, Max and Min, which take any number of arguments.
#include <algorithm>

#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"

namespace {

void Aggregate(Call& call) {
  const Keyword function = call.Id();
  double result = 0;
  int count = 0;
  bool allIntegers = function != Keyword::Average;
  const bool read = ForEachArgument(call.bds, Message::AverageSyntax, [&](Value& value) -> bool {
    allIntegers &= ValueToInt(call.bds, value, Floats::Refuse);
    if (!ValueToFloat(call.bds, value)) return Fail(call.bds, Message::NotConvertibleToNumber);
    if (function == Keyword::Average || count == 0) {
      result += value.real;
    } else {
      result = function == Keyword::Max ? std::max(result, value.real) : std::min(result, value.real);
    }
    ++count;
    return true;
  });
  if (!read) return;
  if (allIntegers) return call.Return(static_cast<int>(result));
  call.Return(function == Keyword::Average ? result / count : result);
}

const BuiltinGroup kAggregateBuiltins = {
    {Keyword::Average, Aggregate},
    {Keyword::Max, Aggregate},
    {Keyword::Min, Aggregate},
};

}  // namespace
