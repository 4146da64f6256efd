// Binary buffers as arguments of member calls. BinaryOleType says which VARIANT stands for a buffer, and in which
// directions its contents travel.
#pragma once

#include "core/bds.h"

// The buffer value gains its VARIANT and keeps its handle. `type` matters only for an array of bytes.
bool BinBufToVariant(BDS& bds, Value& value, VARTYPE type);
// Copies what the server has left in such a value into the buffer, if that still exists and asks for it.
bool WriteBackBinBuf(BDS& bds, const Value& value);
// Whether the handle names a buffer whose data goes to a server as an array of bytes.
bool PassesAsByteArray(BDS& bds, int handle);
