#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "orn/orn.h"

// The id of a built-in row. Names that the host, the script and extenders add have ids in the ranges below.
enum class Keyword : int16_t {
  NotAKeyword = -1,
#define ORN_KEYWORD(name, spelling, row) name,
#include "core/language/keywords.def"
#undef ORN_KEYWORD
};

constexpr int kKeywordCount = static_cast<int>(Keyword::Tilde) + 1;
constexpr int kFirstHostId = 1000;
constexpr int kMaxHostRows = 999;
constexpr int kFirstUdfId = 4000;
constexpr int kFirstExtenderId = 10000;
static_assert(kKeywordCount == 647);

extern const std::array<KeywordEntry, kKeywordCount> kKeywordTable;

constexpr int Id(Keyword keyword) { return static_cast<int>(keyword); }
constexpr bool IsUdfId(int id) { return id >= kFirstUdfId && id < kFirstExtenderId; }

// The built-in's name as its documentation writes it, such as "AskLine".
std::string_view KeywordIdentifier(Keyword keyword);

inline std::string_view RowName(const KeywordEntry& row) {
  return {row.name, row.nameLength < sizeof row.name ? row.nameLength : sizeof row.name};
}
constexpr int RequiredCount(const KeywordEntry& row) { return row.counts & 0xFF; }
constexpr int OptionalCount(const KeywordEntry& row) { return row.counts >> 8 & 0xFF; }

// The type code of an argument, counted from 1.
constexpr int ArgTypeCode(uint64_t argumentTypes, int position) { return argumentTypes >> 4 * (position - 1) & 0xF; }

// A constant's value word is an integer, unless it is one of these plus the number of a float or a text.
constexpr uint32_t kFloatConstants = 0xF0F0F000;
constexpr uint32_t kTextConstants = 0xFFF0F000;
