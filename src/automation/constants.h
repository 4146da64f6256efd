// Constants objects: the enumerations of a type library as the members of an object.
#pragma once

#include "automation/objects.h"

// False, with the error word set, when the object has no constant of that name.
bool GetConstant(BDS& bds, const DispatchHolder& object, std::string_view name, Value& result);
