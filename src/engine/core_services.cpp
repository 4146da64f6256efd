// The core's services as hosts and extenders call them.
#include "core/diagnostics/message_texts.h"
#include "core/language/assignment.h"
#include "core/language/evaluator.h"
#include "core/values/variables.h"

namespace {

// The record takes over what the value owns, except that an array is only lent.
void HandOver(BDS& bds, Value& value, resultants& record) {
  const Origin origin = value.origin;
  const VariableRecord* variable = bds.levels.At(origin.level).Find(origin.name);
  record = {.slot = ORN_NO_SLOT, .level = ORN_NO_LEVEL};
  if (variable && origin.element != Origin::kWholeVariable) {
    record.sourceCell = Resolve(bds, origin);
    record.slot = ORN_ARRAY_CELL_SLOT;
  } else if (variable) {
    record.slot = bds.levels.At(origin.level).SlotOf(*variable);
    record.level = static_cast<int16_t>(origin.level);
  }
  record.cell =
      Is(value, ORN_ARRAY) ? ValueCell{.flags = ORN_ARRAY, .array = LendArray(bds, std::move(value))} : value.Release();
}

}  // namespace

uint64_t VMalloc(BDS* bds, uint32_t bytes) {
  const Restorer noError(bds->error);
  return CatchOutOfMemory(*bds, [&] { return bds->heap.Allocate(bytes); });
}

void VFree(BDS* bds, uint64_t offset) {
  CatchOutOfMemory(*bds, [&] { bds->heap.Free(offset); });
}

uint16_t find_var(BDS* bds, const char* name, int report) {
  const VariableRecord* variable = CatchOutOfMemory(*bds, [&] {
    return RequireVariable(*bds, bds->symbols.Find(ToLower(CText(name))), report ? Report::Yes : Report::No);
  });
  return variable ? bds->Variables().SlotOf(*variable) : uint16_t{ORN_NO_SLOT};
}

int64_t get_token(BDS* bds) {
  const bool ampersandIsUnary = MakesAmpersandUnary(bds->cursor.token);
  if (!CatchOutOfMemory(*bds, [&] { return NextToken(*bds); })) return Number(bds->error);
  return ampersandIsUnary && bds->cursor.token.Is(Keyword::Ampersand);
}

int64_t get_string_token(BDS* bds) {
  const auto word = NextWord(*bds);
  if (!word) return Number(bds->error);
  return word->empty() ? *(bds->cursor.line.c_str() + bds->cursor.prog) : -1;
}

int64_t putback(BDS* bds) {
  const int before = bds->cursor.prog;
  if (!bds->cursor.token.IsEnd()) PutBack(*bds);
  return bds->cursor.prog - before;
}

int ProcessSubExpression(BDS* bds, resultants* result, int allowAssignment, int pointerAssignment, HGLOBAL) {
  return CatchOutOfMemory(*bds, [&] {
    Value value(*bds);
    const bool evaluated = allowAssignment ? EvalStatement(*bds, value, pointerAssignment, AssignedValue::Keep)
                                           : EvalExpression(*bds, value);
    if (!evaluated) value.SetInt(0);
    HandOver(*bds, value, *result);
    return evaluated;
  });
}

int LoadMyString(BDS* bds, HINSTANCE module, uint32_t number, char* buffer, int size) {
  return CatchOutOfMemory(*bds, [&] {
    if (number == 0) ReloadMessageLanguage();
    const std::span<char> room(buffer, std::max(size, 0));
    return static_cast<int>(XStrCopy(room, MessageText(static_cast<Message>(number), module)));
  });
}

int CreateMyArray(BDS* bds, resultants* result, int32_t d1, uint32_t d2, uint32_t d3, uint32_t d4, uint32_t d5,
                  uint8_t option, int count) {
  ArraySizes sizes = {d1, static_cast<int>(d2), static_cast<int>(d3), static_cast<int>(d4), static_cast<int>(d5)};
  std::fill(sizes.begin() + std::clamp<int>(count, 1, ORN_MAX_DIMENSIONS), sizes.end(), 0);
  ArrayBlock* block = CatchOutOfMemory(*bds, [&] {
    Value array(*bds);
    return CreateMyArray(*bds, array, sizes, option) ? LendArray(*bds, std::move(array)) : nullptr;
  });
  if (!block) return -1;
  result->cell.array = block;
  result->cell.flags = ORN_ARRAY;
  return block->dimensions > 0;
}
