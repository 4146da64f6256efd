/*
 * Holds the table pointer that Foreign() reads, entered by ForeignValueOwner.
 */
#include "core/values/foreign_values.h"

// Constant initialization comes before any owner's constructor runs, so it cannot wipe out an
// entered table.
constinit const ForeignValues* foreignValues = nullptr;

ForeignValueOwner::ForeignValueOwner(const ForeignValues& table) { foreignValues = &table; }
