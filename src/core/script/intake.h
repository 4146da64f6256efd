// What is done to a script's bytes before it runs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bds.h"

// The 8-bit text in a block of bytes, up to its terminator. Text after a byte-order mark is converted from UTF-16;
// nothing when that leaves no text.
std::optional<std::string> UnicodeScriptToAnsi(std::string_view bytes);

// CR LF becomes a blank and LF, and any other CR becomes LF.
void NormalizeLineEnds(std::string& text);

// Normalises the line ends and, when the include options say so, replaces #include lines by their files and adds the
// line markers. Relative names are tried in `directory` first. False after the failure has been shown.
bool PrepareScript(BDS& bds, std::string& text, std::string_view fileName, std::string_view directory);

// Turns an encoded script into plain text in place. False after the failure has been shown.
bool DecodeScriptBuffer(BDS& bds, std::span<char> bytes);

// Shows why a script cannot start.
Failure ShowIntakeError(BDS& bds, Message reason);

// What follows "#include" and a blank or tab at the start of a line; nothing for any other line.
std::optional<std::string_view> IncludeOperand(std::string_view line);

// Whether a name begins with a drive's root or a server.
bool IsAbsoluteName(std::string_view name);

// Up to and including the last slash.
std::string_view DirectoryOf(std::string_view fileName);
