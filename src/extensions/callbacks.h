// Script functions as native function pointers.
#pragma once

#include "core/bds.h"

// While one of these lives, no callback can be destroyed.
class CallbackInUse {
 public:
  explicit CallbackInUse(BDS& bds);
  CallbackInUse(const CallbackInUse&) = delete;
  ~CallbackInUse() { --count_; }

 private:
  int& count_;
};

// The address that native code calls; null, with the error word set, when the value is the handle of no callback.
const void* CallbackAddress(BDS& bds, Value& handle);

// Returns how many there were.
int DllCallbackFreeAll(BDS& bds);
