#pragma once

#include "core/bds.h"

// Whether the result of an assignment is needed besides the variable.
enum class AssignedValue { Discard, Keep };

// An assignment or else an expression, starting at the current token. With `viaPointer` the line began with "*", and
// the first name holds a pointer to the target.
bool EvalStatement(BDS& bds, Value& result, bool viaPointer, AssignedValue assigned);

// Whether the name that is the current token is followed by "=", or is an array and followed by "[...] =".
bool IsAssignmentAhead(BDS& bds);

Failure FailMisplacedAssignment(BDS& bds);
