// Byte counts, which can be larger than a script's integers.
#pragma once

#include "base/text.h"
#include "core/values/value.h"

// 0 for a file that cannot be opened for reading.
uint64_t ReadableFileSize(CText<wchar_t> name);

// The result of FileSize, DirSize and their like: decimal text for format 1, else an integer or, from 2 GB, a float.
Value SizeValue(BDS& bds, uint64_t bytes, int format);
