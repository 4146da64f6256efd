#pragma once

#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// The library that this code is linked into, which holds the engine's resources.
inline HINSTANCE EngineModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
