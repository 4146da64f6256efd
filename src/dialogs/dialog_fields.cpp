/*
 * Reads the script variables that describe a dialog and reports mistakes in them. An attribute is
 * looked up under the running dialog's name followed by the attribute, so `dlgName` must be set
 * before a header function is called. Values are turned into text on a copy, which leaves the
 * script's variables as they were. A missing value gives nothing, and callers decide whether that
 * is an error; DialogErrorReport is the common way to say so.
 */
#include "dialogs/dialog_fields.h"

#include "base/number_text.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/settings_store.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

constexpr size_t kMaxShortReport = 255;
constexpr size_t kMaxLongReport = 512;

std::string DialogVariableName(BDS& bds, std::string_view attribute) {
  return bds.State<DialogFields>().dlgName + std::string(attribute);
}

std::optional<std::wstring> WideCellText(BDS& bds, const ValueCell& cell) {
  // The conversion changes the value it is given, so it works on a copy and a number in the script
  // stays a number.
  Value copy(bds);
  if (!copy.CopyFrom(cell) || !ValueToStringW(bds, copy)) return std::nullopt;
  return std::wstring(copy.Text<wchar_t>());
}

}  // namespace

std::optional<std::string> DlgVarText(BDS& bds, std::string_view attribute) {
  return GetVariableText(bds, DialogVariableName(bds, attribute));
}

std::optional<int> DlgVarInt(BDS& bds, std::string_view attribute) {
  const auto text = DlgVarText(bds, attribute);
  // Nothing means that the variable has no text, which keeps a missing number distinct from a 0.
  return text ? std::optional(TextToInt(*text)) : std::nullopt;
}

std::optional<std::wstring> DlgHeaderText(BDS& bds, std::string_view attribute) {
  return DlgNamedText(bds, DialogVariableName(bds, attribute));
}

std::optional<std::wstring> DlgNamedText(BDS& bds, std::string_view reference) {
  // Clears the error word for the lookup and puts the earlier one back on return, so a failed
  // lookup leaves no trace.
  const Restorer pending(bds.error, Message::None);
  // "grid[1, 2]" is split into the name "grid" and the subscripts "1, 2". Without a bracket the
  // whole text is the name and the subscripts are empty; without a closing bracket they run to the
  // end.
  const size_t bracket = FindFirstOf(reference, "[");
  const std::string_view rest = bracket == reference.npos ? "" : reference.substr(bracket + 1);
  const ValueCell* cell = ArrayElementByText(bds, reference.substr(0, bracket), rest.substr(0, rest.find(']')));
  if (!cell || !HasValue(*cell)) return std::nullopt;
  return Is(*cell, ORN_ARRAY) ? L"<array>" : WideCellText(bds, *cell);
}

std::optional<std::wstring> DlgVariableText(BDS& bds, std::string_view name) {
  const VariableRecord* variable = FindVariable(bds, name);
  if (!variable || !HasValue(variable->cell)) return std::nullopt;
  if (auto text = WideCellText(bds, variable->cell)) return text;
  return DialogErrorReport(bds, Message::NotConvertibleToString, name);
}

Failure DialogErrorReport(BDS& bds, Message error, std::string_view attribute, std::string_view text) {
  // In a dialog named Setup, the attribute "Caption" with the text "abc" gives SetupCaption=`abc`.
  // If either is empty, appending simply yields the other.
  const std::string subject = attribute.empty() || text.empty()
                                  ? std::string(attribute).append(text)
                                  : DialogVariableName(bds, attribute) + "=`" + std::string(text) + "`";
  const std::string record = IntToText(Number(error)) + " (" + subject + ")";
  SettingsIniWrite("Dialog Template", "LastError", std::string(Truncated(record, kMaxShortReport)).c_str());
  // Without a subject there is nothing to add to the message, so no additional text is recorded.
  if (!subject.empty()) AddErrorInfo(bds, Truncated(MessageText(error) + ":\n\n    " + subject, kMaxLongReport));
  return Fail(bds, error);
}
