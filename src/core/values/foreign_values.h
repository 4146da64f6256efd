// The values that the core carries without knowing what is in them: the VARIANTs of values with the VARIANT flag, and
// the safe arrays and objects that those hold. The area that owns them fills in one table of what the core may ask of
// them, and enters it once at start-up with a ForeignValueOwner.
#pragma once

#include <memory>
#include <string>

#include "core/values/value.h"

struct Enumeration;

// Each operation takes values with the VARIANT flag; the three tests are also false for a value without it. Those
// with a BDS set the error word when they fail, unless they say otherwise.
struct ForeignValues {
  bool (*isText)(const ValueCell& value);
  bool (*isArray)(const ValueCell& value);
  // Whether the number in the value has a fraction, or is too large for an integer.
  bool (*needsFloat)(const ValueCell& value);

  // Releases the VARIANT, or the reference to the object, and leaves the VARIANT empty.
  void (*release)(ValueCell& value);
  // Gives `to` a VARIANT of its own with the same contents: a new reference for an object.
  bool (*copy)(BDS& bds, const ValueCell& from, VARIANT& to);

  // Converts in place to ORN_INT, ORN_FLOAT, ORN_STRING, ORN_UNICODE or, from a safe array, ORN_ARRAY; false, perhaps
  // without an error, for a value that has no such form.
  bool (*toScriptType)(BDS& bds, uint32_t scriptType, Value& value);
  // The same, to the script type that the VARIANT's own type stands for.
  bool (*toNaturalType)(BDS& bds, Value& value);
  // Gives any script value its VARIANT form in place.
  bool (*toVariant)(BDS& bds, Value& value);
  // The name of a VARIANT type, without its "VT_".
  std::string (*typeName)(VARTYPE type);

  // For a variable that holds a safe array, with "[" as the current token. `elementGet` leaves "]" current;
  // `elementPut` carries out the whole assignment "name[subscripts] = expression".
  bool (*elementGet)(BDS& bds, const Origin& variable, Value& result);
  bool (*elementPut)(BDS& bds, const Origin& variable, Value& result);
  // What ArrInfo tells of a script array, for a safe array.
  int (*arrayInfo)(BDS& bds, const ValueCell& value, int request);

  // Gives the next element of a ForEach loop over any value; false at the end, or with the error word set.
  // `position` is null on the first pass.
  bool (*forEachNext)(BDS& bds, const ValueCell& collection, std::unique_ptr<Enumeration>& position, Value& element);
};

// A namespace-scope object of the owning area enters its table.
struct ForeignValueOwner {
  explicit ForeignValueOwner(const ForeignValues& table);
};

extern const ForeignValues* foreignValues;

inline const ForeignValues& Foreign() { return *foreignValues; }
