// Serial, parallel and USB printer ports as the target of a copy.
#pragma once

#include <optional>

#include "base/text.h"
#include "core/bds.h"

// The last part of the target when that is COM1 to COM9, LPT1 to LPT9, or USB and three digits.
std::optional<std::wstring> PortName(std::wstring_view target);

// True when the whole file was sent. An empty file gives false without an error.
bool FileCopyToPort(BDS& bds, CText<wchar_t> source, CText<wchar_t> port);
