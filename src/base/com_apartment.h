#pragma once

#include <objbase.h>

// Lets the thread use COM until the end of the scope. False when it is in an apartment of another kind.
class ComApartment {
 public:
  ComApartment() = default;
  ComApartment(const ComApartment&) = delete;
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }

  explicit operator bool() const { return entered_; }

 private:
  bool entered_ = SUCCEEDED(CoInitialize(nullptr));
};
