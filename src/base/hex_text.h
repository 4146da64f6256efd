// Bytes as pairs of hexadecimal digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// In upper case.
std::string BytesToHex(std::string_view bytes);
// Nothing for an odd length or a character that is no digit. Either case will do.
std::optional<std::string> HexToBytes(std::string_view hex);
