// The operators. The result replaces the left or only operand; a failure sets the error word.
#pragma once

#include <optional>

#include "core/bds.h"

// Arithmetic, bitwise and logical operators.
bool ApplyBinaryOperator(BDS& bds, Keyword op, Value& left, Value& right);

// "!", "+", "-" and "~".
bool ApplyUnaryOperator(BDS& bds, Keyword op, Value& value);

bool ConcatenateValues(BDS& bds, Value& left, Value& right);

// The error for the result of a math function on finite arguments, or None. `atPole` says that an infinite result
// comes from a singularity rather than from an overflow.
Message MathError(double result, bool atPole);
