// Script values to and from the records that hosts and extenders see.
#pragma once

#include "core/bds.h"
#include "core/values/arrays.h"

// For a record with the array flag and a pointer.
inline ArrayBlock& ArrayOfRecord(const ExtenderValue& record) {
  return ArrayOf({.array = static_cast<ArrayBlock*>(const_cast<void*>(record.pointer))});
}

// Fills in all but the text. The record gets an ordinary VARIANT of its own, which for an object is its dispatch
// interface; false when there is none to be had.
bool ExportValue(const ValueCell& cell, ExtenderValue& record);

// Makes `value` a copy of the record. False for an object, and for a VARIANT that cannot be copied.
bool ImportValue(BDS& bds, const ExtenderValue& record, Value& value);
