// zlib, without its type Byte, whose name the engine uses for a function.
#pragma once

#define Byte ZlibByte
#include <zlib.h>
#undef Byte
