// Tests of addresses that came from outside the engine. Each costs a system call.
#pragma once

#include <cstddef>

bool SafeIsBadReadPtr(const void* address, size_t bytes);
bool SafeIsBadWritePtr(const void* address, size_t bytes);
