// Changing arrays in place.
#pragma once

#include "core/bds.h"
#include "core/language/call.h"

// Gives every cell a copy of an integer, a float or a text. False, with the error word set, for any other value and for
// an array without cells.
bool ArrInitialize(BDS& bds, ArrayBlock& array, const ValueCell& value);

// The array of argument 1 may be a copy of a variable's COM array. After a change, this makes the variable hold it.
void StoreArrayInVariable(const Call& call);

// The row-major index of the subscripts that start at argument `first`. Only the index is held to the array, not each
// subscript to its dimension; it may lie outside.
int64_t FlatIndexOfArguments(const Call& call, const ArrayBlock& array, int first);

// Those beyond the dimensions of the array are 0.
ArraySizes SubscriptsOfIndex(const ArrayBlock& array, uint32_t index);
