#include "core/bds.h"

namespace {

// Enough for a built-in and an error dialog on top of the deepest recursion.
constexpr uintptr_t kStackReserve = 192 * 1024;

uintptr_t StackFloor() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return low + std::min(kStackReserve, (high - low) / 2);
}

}  // namespace

BDS::~BDS() {
  states_.clear();
  // Volatile, or the compiler drops a store into an object that is ending.
  *const_cast<const BDS* volatile*>(&self) = nullptr;
}

size_t BDS::NextStateIndex() {
  static size_t count = 0;
  return count++;
}

EngineAccess::EngineAccess(HGLOBAL engine)
    : block_(engine),
      live_(block_ && GlobalSize(engine) >= sizeof(BDS) && block_.Get()->self == block_.Get()),
      table_(live_ ? block_.Get()->levels.Main().Handle() : nullptr) {
  if (!live_) return;
  BDS& bds = **this;
  if (table_) bds.levels.Main().Relocate(table_.Get());
  if (bds.run.active == 0) bds.run.stackFloor = StackFloor();
}
