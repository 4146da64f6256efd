#pragma once

#include <array>
#include <span>
#include <vector>

#include "base/owners.h"
#include "core/values/symbols.h"
#include "orn/orn.h"

// The variables of one level. The records keep the layout and the slot order that hosts rely on; an index from names
// to slots stands beside them. Slot 0 is reserved and holds no variable.
class VariableTable {
 public:
  // `handle` is the memory handle of the host's table, or anything else that identifies the records.
  void Attach(HANDLE handle, VariableRecord* records, uint16_t capacity);
  void Relocate(VariableRecord* records) { records_ = records; }

  // Starts a life of the level without variables. Close releases them.
  void Open(uint32_t serial);
  void Close(BDS& bds);

  VariableRecord* Find(Symbol name) const {
    const auto index = static_cast<size_t>(name);
    return index < slotOf_.size() && slotOf_[index] != 0 ? &records_[slotOf_[index]] : nullptr;
  }

  // Finds the variable or makes it, uninitialised. Null, with the error word set, when the table is full.
  VariableRecord* Declare(BDS& bds, Symbol name) {
    VariableRecord* known = Find(name);
    return known ? known : Add(bds, name);
  }

  void Drop(BDS& bds, VariableRecord& variable);

  // The slots in use, the reserved one and free ones included.
  std::span<VariableRecord> Records() const { return {records_, used_}; }
  uint16_t SlotOf(const VariableRecord& variable) const { return static_cast<uint16_t>(&variable - records_); }
  Symbol NameOf(const VariableRecord& variable) const { return nameOf_[SlotOf(variable)]; }
  uint16_t Capacity() const { return capacity_; }

  // Together these tell this life of the level from any other.
  HANDLE Handle() const { return handle_; }
  uint32_t Serial() const { return serial_; }
  uint32_t Tick() const { return tick_; }

  uint16_t lastAssigned = ORN_NO_SLOT;

 private:
  VariableRecord* Add(BDS& bds, Symbol name);

  VariableRecord* records_ = nullptr;
  uint16_t used_ = 0;
  uint16_t capacity_ = 0;
  HANDLE handle_ = nullptr;
  uint32_t serial_ = 0;
  uint32_t tick_ = 0;
  std::vector<uint16_t> slotOf_;     // by symbol; 0 for none
  std::vector<Symbol> nameOf_;       // by slot
  std::vector<uint16_t> freeSlots_;  // a heap: the highest free slot is used first
};

// Level 0 is the host's table; each running function has one above it. Their tables are kept for the next call.
class Levels {
 public:
  static constexpr int kCount = 101;

  VariableTable& At(int level) { return tables_[level]; }
  VariableTable& Main() { return tables_[0]; }
  VariableTable& Current() { return *current_; }
  int CurrentNumber() const { return number_; }
  // The highest level that lives. It is the current one, except while an event handler works in the main level.
  int TopNumber() const { return top_; }
  void MakeCurrent(int level) { current_ = &tables_[number_ = level]; }

  void AttachMain(HGLOBAL handle, VariableRecord* records, uint16_t capacity);

  // False when there is no memory for another level.
  bool Enter();
  void Leave(BDS& bds);

 private:
  static void FreePages(void* pages) { VirtualFree(pages, 0, MEM_RELEASE); }

  std::array<VariableTable, kCount> tables_;
  std::array<Owned<void*, FreePages>, kCount> memory_;
  VariableTable* current_ = tables_.data();
  int number_ = 0;
  int top_ = 0;
  std::array<uint8_t, kCount> enteredFrom_{};
  uint32_t nextSerial_ = 0;
};
