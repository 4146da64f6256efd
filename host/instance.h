#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "orn/orn.h"

struct InstanceLimits {
  uint16_t variables = 10002;  // two slots more than the variables that fit
  uint64_t heapReserved = uint64_t{16} << 30;
  uint64_t heapCommitted = 64 << 10;
};

// One engine instance with everything that a host must provide for it: a window, the state block, the variable table
// and the address range of the string heap. Throws std::runtime_error when it cannot be set up.
class Instance {
 public:
  // `hostValue` comes back as the second argument of every call of `entry`.
  Instance(HostEntry* entry, const KeywordEntry* keywords, uint64_t hostValue, InstanceLimits limits = {});
  Instance(const Instance&) = delete;
  ~Instance();

  // Runs plain or UTF-16 script text; false when it could not start.
  bool Run(std::string_view script);

  int64_t Service(int code, const void* text1 = nullptr, const void* text2 = nullptr, int64_t number = 0,
                  int64_t pointer = 0) const;

  // The text of one of the engine's messages, in the user's language.
  std::string MessageText(uint32_t number) const;

  // Ends the instance. The variables and the heap can still be read.
  void TearDown();

  HWND Window() const { return window_; }
  HGLOBAL Engine() const { return engine_; }
  HGLOBAL Variables() const { return variables_; }
  const char* HeapBase() const { return heap_; }
  const HeapRecord& Heap() const { return heapRecord_; }

 private:
  HostEntry* entry_;
  const KeywordEntry* keywords_;
  HWND window_ = nullptr;
  HGLOBAL engine_ = nullptr;
  HGLOBAL variables_ = nullptr;
  char* heap_ = nullptr;
  HeapRecord heapRecord_{};
};
