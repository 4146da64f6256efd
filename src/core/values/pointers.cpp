/*
 * Turns variables into pointer texts and back. The text carries the level's number and the handle,
 * serial and tick of its variable table; parsing rebuilds that front part from the level as it is
 * now and compares, which refuses texts whose level has since been replaced. Reading and writing
 * through a pointer both start with that check.
 */
#include "core/values/pointers.h"

#include "base/number_text.h"
#include "core/values/variables.h"

namespace {

constexpr size_t kLevelDigits = 4;
// 9 characters of prefix, 4 digits of level and three groups of 8 digits.
constexpr size_t kNameAt = 37;

// All that stands in front of the name.
std::string LevelText(BDS& bds, int level) {
  const VariableTable& table = bds.levels.At(level);
  // Cut to 32 bits to keep the field at 8 digits, on which the fixed place of the name depends.
  const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table.Handle()));
  return std::string(kPointerPrefix) + Format("%04X%08X%08X%08X", level, handle, table.Serial(), table.Tick());
}

}  // namespace

std::string MakeVarPointer(BDS& bds, const Origin& variable) {
  return LevelText(bds, variable.level) + bds.symbols.Name(variable.name);
}

std::optional<Origin> ParseVarPointer(BDS& bds, std::string_view text) {
  if (text.size() <= kNameAt || text.size() > kNameAt + ORN_MAX_NAME_LENGTH || !text.starts_with(kPointerPrefix)) {
    return Fail(bds, Message::NotAPointer);
  }
  const auto level = BaseTextToInt(text.substr(kPointerPrefix.size(), kLevelDigits), 16);
  // The level must be known to exist before LevelText looks up its table.
  if (!level || std::cmp_greater(*level, bds.levels.TopNumber()) || !StartsWithNoCase(text, LevelText(bds, *level))) {
    return Fail(bds, Message::InvalidPointer);
  }
  return Origin{StoredName(bds, text.substr(kNameAt)), static_cast<int>(*level)};
}

bool IsArrayPointer(BDS& bds, std::string_view text) {
  const Restorer pending(bds.error);
  const auto variable = ParseVarPointer(bds, text);
  const ValueCell* cell = variable ? Resolve(bds, *variable) : nullptr;
  return cell && Is(*cell, ORN_ARRAY);
}

bool GetViaPointer(BDS& bds, Value& result, std::string_view text) {
  const auto variable = ParseVarPointer(bds, text);
  if (!variable) return false;
  const ValueCell* cell = Resolve(bds, *variable);
  // A valid pointer may name a variable that does not exist or has no value yet.
  if (!cell || !HasValue(*cell)) return Fail(bds, Message::UninitializedViaPointer);
  if (!result.CopyFrom(*cell)) return false;
  result.origin = *variable;
  return true;
}

bool SetViaPointer(BDS& bds, std::string_view text, Value&& value) {
  const auto variable = ParseVarPointer(bds, text);
  return variable && AssignVariable(bds, *variable, std::move(value));
}
