// For the engine's statistics report: the interface pointers in the current level's variables and their arrays.
#pragma once

#include <string>

#include "core/bds.h"

int DebugCountComVariables(BDS& bds);
// Their numbers, between tabs or on lines of their own.
std::string DebugListComVariables(BDS& bds, bool asLines);
// How many of them refer to the interface with that number, which is what an object shows as text.
int DebugCountComReferences(BDS& bds, int number);
