// What DllCall and callbacks share: calls whose signature is known only at run time, and the values that they carry.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/bds.h"

constexpr size_t kMaxNativeArguments = 20;

// Integers, addresses and the bits of doubles.
using NativeSlots = std::array<uint64_t, kMaxNativeArguments>;

struct NativeOutcome {
  uint64_t integer;
  double real;
  DWORD exceptionCode;
};

struct DllCallbackRecord;

extern "C" {
// False when the function raised an exception that it did not handle itself.
bool NativeCallThunk(const void* entry, const NativeSlots& arguments, NativeOutcome& outcome);

// Where every callback's thunk jumps, with its record in R10. It hands the caller's argument slots and the four float
// registers to ServeCallback, and returns that result in both result registers.
void DllCallbackTrampoline();
uint64_t ServeCallback(const DllCallbackRecord& record, const uint64_t* slots, const uint64_t* floats) noexcept;
}

enum class NativeType { Word, Long, Double, LpStr, LpWStr, LpBinary, LpNull, Callback, Void };

// The type that the word names in any case, if it is one of those allowed.
std::optional<NativeType> ParseNativeType(std::string_view word, std::initializer_list<NativeType> allowed);

// The slot for a word, a long or a double; nothing, with the error word set, when the value is no such number.
std::optional<uint64_t> NumberToNative(BDS& bds, Value& value, NativeType type);

// Makes `value` the number or a copy of the text that the slot stands for; other types give 0. For an unreadable text
// it returns the exception code and leaves the value alone; else 0.
DWORD NativeToValue(Value& value, uint64_t slot, NativeType type);
