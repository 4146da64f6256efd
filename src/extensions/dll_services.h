// What the operations of DLLServices are written against.
#pragma once

#include <span>

#include "core/bds.h"

struct ServiceCall {
  BDS& bds;
  char* text1;
  char* text2;
  int64_t number;
  void* pointer;

  CText<char> Text1() const { return text1; }
  CText<char> Text2() const { return text2; }
  int64_t PointerAsNumber() const { return reinterpret_cast<intptr_t>(pointer); }

  // Gives a setting's value and, when the number lies from 0 to `highest`, makes that the new one.
  int64_t Exchange(int& setting, int highest) const {
    return number >= 0 && number <= highest ? std::exchange(setting, static_cast<int>(number)) : setting;
  }
};

// Copies as much as fits into a buffer that the caller may have left out.
inline void CopyOut(void* buffer, int64_t size, std::string_view text) {
  if (buffer && size > 0) XStrCopy({static_cast<char*>(buffer), static_cast<size_t>(size)}, text);
}

// One that sets the error word gives 0.
struct Service {
  int code;
  int64_t (*handler)(const ServiceCall&);
};

// Those that work on variables, texts and binary buffers.
std::span<const Service> ValueServices();
