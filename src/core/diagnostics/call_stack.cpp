#include "core/diagnostics/call_stack.h"

#include "base/item_list.h"
#include "base/number_text.h"
#include "base/paths.h"

namespace {

constexpr size_t kMaxLineText = 255;
constexpr size_t kTextColumnWidth = 32;

const char* TypeName(const StructureFrame& frame) {
  // In the order of FrameTag and of CallKind.
  constexpr const char* kStructures[] = {"while", "for", "foreach", "switch", "if", "else", "gosub", "call"};
  constexpr const char* kCalls[] = {"<udf>", "<dlg_callback>", "<err_handler>", "<com_event>"};
  if (frame.tag != FrameTag::Function) return kStructures[static_cast<size_t>(frame.tag)];
  const auto kind = static_cast<size_t>(frame.callKind);
  return kind < std::size(kCalls) ? kCalls[kind] : "<callback>";
}

std::string FormatStackFrame(const BDS& bds, int number, const StructureFrame& frame, StackForm form) {
  const LineOrigin origin = OriginOf(bds, frame.place);
  const std::string text(Truncated(origin.text, kMaxLineText));
  if (form == StackForm::Display) {
    return DisplayRow(IntToText(number), TypeName(frame), IntToText(origin.line), text, origin.file);
  }
  return Format("%d\t%s\t%d\t%s\t%s", number, TypeName(frame), origin.line, text.c_str(), origin.file.c_str());
}

}  // namespace

LineOrigin OriginOf(const BDS& bds, const ScriptPlace& place) {
  if (!place.script || place.lineOffset < 0) return {};
  return place.script->GetScriptLineText(place.lineOffset, bds.ScriptFileName(), place.inBody);
}

std::string DisplayRow(std::string_view number, std::string_view type, std::string_view line, std::string_view text,
                       std::string_view file) {
  const std::string shown =
      text.size() > kTextColumnWidth ? std::string(Truncated(text, kTextColumnWidth - 3)) + "..." : std::string(text);
  return Format("%3s %-14s %6s %-32s %s", std::string(number).c_str(), std::string(type).c_str(),
                std::string(line).c_str(), shown.c_str(), Narrow(SplitPath(Widen(file)).fileName).c_str());
}

std::vector<std::string> StackRows(const BDS& bds, StackForm form) {
  std::vector<std::string> rows;
  for (const StructureFrame& frame : bds.structures.Frames()) {
    rows.push_back(FormatStackFrame(bds, static_cast<int>(rows.size()) + 1, frame, form));
  }
  return rows;
}

std::string StructureStackToString(const BDS& bds, StackForm form, std::string_view lineEnd) {
  return JoinItems<char>(StackRows(bds, form), lineEnd);
}
