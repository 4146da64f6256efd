#include "core/values/variable_table.h"

#include <algorithm>

#include "core/bds.h"

namespace {

constexpr VariableRecord kUninitialized = {.cell = {.integer = -1, .flags = ORN_UNINITIALIZED}};

}  // namespace

void VariableTable::Attach(HANDLE handle, VariableRecord* records, uint16_t capacity) {
  *this = {};
  handle_ = handle;
  records_ = records;
  capacity_ = capacity;
  records_[0] = kUninitialized;
}

void VariableTable::Open(uint32_t serial) {
  serial_ = serial;
  tick_ = GetTickCount();
  used_ = 1;
  lastAssigned = ORN_NO_SLOT;
}

void VariableTable::Close(BDS& bds) {
  // Releasing an object can run a subroutine that makes more variables here, so the count is read again each time.
  while (used_ > 1) {
    const uint16_t slot = --used_;
    slotOf_[static_cast<size_t>(nameOf_[slot])] = 0;
    freeSlots_.clear();
    if (records_[slot].cell.flags & kOwningFlags) FreeValueContents(bds, records_[slot].cell);
  }
}

VariableRecord* VariableTable::Add(BDS& bds, Symbol name) {
  if (freeSlots_.empty() && used_ + 1 >= capacity_) return Fail(bds, Message::OutOfVariables);
  const auto index = static_cast<size_t>(name);
  if (index >= slotOf_.size()) slotOf_.resize(index + 1);
  if (used_ >= nameOf_.size()) nameOf_.resize(used_ + 1);

  uint16_t slot = used_;
  if (freeSlots_.empty()) {
    ++used_;
  } else {
    std::ranges::pop_heap(freeSlots_);
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  slotOf_[index] = slot;
  nameOf_[slot] = name;

  VariableRecord& variable = records_[slot] = kUninitialized;
  bds.symbols.Name(name).copy(variable.name, ORN_MAX_NAME_LENGTH);
  return &variable;
}

void VariableTable::Drop(BDS& bds, VariableRecord& variable) {
  const uint16_t slot = SlotOf(variable);
  if (slot + 1 == used_) {
    --used_;
  } else {
    freeSlots_.push_back(slot);
    std::ranges::push_heap(freeSlots_);
  }
  slotOf_[static_cast<size_t>(std::exchange(nameOf_[slot], Symbol::None))] = 0;
  ValueCell contents = std::exchange(variable, {}).cell;
  FreeValueContents(bds, contents);
}

void Levels::AttachMain(HGLOBAL handle, VariableRecord* records, uint16_t capacity) {
  Main().Attach(handle, records, capacity);
  Main().Open(nextSerial_++);
}

bool Levels::Enter() {
  const int level = top_ + 1;
  if (level == kCount) return false;
  if (!memory_[level]) {
    // Pages that no variable reaches cost nothing.
    const uint16_t capacity = Main().Capacity();
    void* pages = VirtualAlloc(nullptr, capacity * sizeof(VariableRecord), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) return false;
    memory_[level].Reset(pages);
    tables_[level].Attach(pages, static_cast<VariableRecord*>(pages), capacity);
  }
  enteredFrom_[level] = static_cast<uint8_t>(number_);
  MakeCurrent(top_ = level);
  current_->Open(nextSerial_++);
  return true;
}

void Levels::Leave(BDS& bds) {
  current_->Close(bds);
  MakeCurrent(enteredFrom_[top_--]);
}
