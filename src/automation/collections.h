// Walking the members of a collection object and the elements of a safe array.
#pragma once

#include <memory>

#include "core/bds.h"

// Gives the next element of a ForEach loop over any value; false at the end, or with the error word set. `position`
// is null on the first pass.
bool ComForEachNext(BDS& bds, const ValueCell& collection, std::unique_ptr<Enumeration>& position, Value& element);
