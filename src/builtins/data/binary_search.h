// Finding bytes among bytes. Case is folded one byte at a time, whatever the bytes stand for.
#pragma once

#include "base/text.h"

// The first match at or after `from`, or npos.
size_t FindBytes(std::string_view data, std::string_view pattern, size_t from, Case rule);
