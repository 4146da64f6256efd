// Intake puts comment lines into a text that say from which file and line the next line comes:
// ";", 0x0B, the text kind, "@", four digits of the line number, the file name. Each digit holds six bits above 0x40.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr char kMarkerSign = 0x0B;

// A decoded script begins with what was its header, made a comment: ";", 0x0C, "@", the check value. That line is
// none of the script's own, so the line after it is line 1.
constexpr std::string_view kDecodedStart = ";\x0C";
constexpr std::string_view kDecodedHeaderStart = ";\x0C@";

struct LineOriginMarker {
  int textKind;  // 1 for plain text, 0 for decoded text
  int line;
  std::string file;
};

// With its line feed.
inline std::string FormatLineMarker(const LineOriginMarker& marker) {
  std::string text = {';', kMarkerSign, static_cast<char>('@' + marker.textKind), '@'};
  for (int shift = 18; shift >= 0; shift -= 6) text += static_cast<char>('@' + ((marker.line >> shift) & 63));
  return text + marker.file + '\n';
}

inline std::optional<LineOriginMarker> ParseLineMarker(std::string_view line) {
  if (line.size() < 8 || line[0] != ';' || line[1] != kMarkerSign) return std::nullopt;
  LineOriginMarker marker{.textKind = line[2] - '@', .line = 0, .file = std::string(line.substr(8))};
  for (const char digit : line.substr(4, 4)) marker.line = marker.line << 6 | (digit & 63);
  return marker;
}
