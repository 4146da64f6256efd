// Extenders: libraries that add functions to the language. They stay until the instance ends.
#pragma once

#include <optional>

#include "core/bds.h"
#include "orn/extender.h"

// The host or an extender, ready to be called.
struct Callee {
  // Every entry point takes the first seven arguments alike, and up to five more of pointer width.
  using Entry = int(HWND, uint64_t, uint32_t, int32_t, const void*, const void*, uint32_t*, const void*, const void*,
                    const void*, const void*, const void*);
  using Tail = std::array<const void*, 5>;

  int Send(const BDS& bds, int request, const void* answerProc, const void* services, const Tail& tail) const {
    return entry(window, bds.host.value, ORN_INTERFACE_WORD, request, answerProc, services, context, tail[0], tail[1],
                 tail[2], tail[3], tail[4]);
  }

  Entry* entry;
  HWND window;
  int level;
  uint32_t* context;  // null for the host
};

// A number in a place of a Tail.
inline const void* AsSlot(intptr_t number) { return reinterpret_cast<const void*>(number); }

ExtenderServices FillExtServices(BDS& bds, resultants* result);

// The extender behind a script id and its own number of the function; nothing, after a box, when it cannot be reached.
struct ExtenderFunction {
  Callee callee;
  int number;
};
std::optional<ExtenderFunction> FindExtenderFunction(BDS& bds, int id);

// The two steps of teardown.
void NotifyExtendersClose(BDS& bds);
void FreeAllExtenders(BDS& bds);
