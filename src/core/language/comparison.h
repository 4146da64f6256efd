#pragma once

#include <optional>

#include "core/bds.h"

// Floats are equal when they print the same, but ordered by value.
enum class Compare { ForEquality, ForOrder };

// How `a` stands to `b`: -1, 0 or 1. They compare as numbers when both read as numbers, else as texts in the order of
// the user's locale. Nothing, with the error word set, for values that have no order, such as arrays.
std::optional<int> OrderValues(BDS& bds, const ValueCell& a, const ValueCell& b, Compare purpose,
                               Case rule = Case::Exact);

// Applies a comparison operator: `left` becomes 1 or 0.
bool CompareValues(BDS& bds, Keyword op, Value& left, const Value& right);
