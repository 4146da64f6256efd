#include "core/script/substitution.h"

#include "base/file_io.h"
#include "core/language/scanner.h"
#include "core/script/intake.h"
#include "core/values/variables.h"

namespace {

constexpr size_t kMaxSubscriptsLength = 40;
constexpr size_t kMaxIncludeName = 260;

// The length of the "name" or "name[subscripts]" in front of the closing "%".
std::optional<size_t> ReferenceLength(BDS& bds, std::string_view text) {
  size_t length = WordLength(text);
  if (length > ORN_MAX_NAME_LENGTH) return Fail(bds, Message::SubstitutionNameTooLong);
  if (length > 0 && text.substr(length).starts_with('[')) {
    const size_t closing = text.substr(length, kMaxSubscriptsLength + 2).find(']');
    if (closing != text.npos) length += closing + 1;
  }
  if (!text.substr(length).starts_with('%')) return Fail(bds, Message::SubstitutionNotClosed);
  return length;
}

std::string Replacement(BDS& bds, std::string_view reference) {
  if (reference.empty()) return "%";
  if (auto text = GetVariableText(bds, reference)) return std::move(*text);
  if (EqualsNoCase(reference, "@crlf")) return "\r\n";
  if (EqualsNoCase(reference, "@tab")) return "\t";
  if (EqualsNoCase(reference, "@cr")) return "\r";
  if (EqualsNoCase(reference, "@lf")) return "\n";
  return "";
}

std::string IncludeAsCall(const BDS& bds, std::string_view operand) {
  operand = TrimRight(operand);
  if (IsQuote(operand.front())) {
    const char quote = operand.front();
    operand.remove_prefix(1);
    if (operand.ends_with(quote)) operand.remove_suffix(1);
  }

  std::string name(Truncated(operand, kMaxIncludeName));
  if (!IsAbsoluteName(name)) {
    const std::string besideScript = std::string(DirectoryOf(bds.ScriptFileName())) + name;
    if (OpenForReading(Widen(besideScript))) name = besideScript;
  }
  return "Call(\"" + name + "\",``)";
}

}  // namespace

std::optional<std::string> SubstitutePercentVars(BDS& bds, std::string_view line) {
  std::string result;
  while (!line.empty() && result.size() <= kMaxSubstitutedLength) {
    const size_t percent = FindFirstOf(line, "%");
    result += line.substr(0, percent);
    if (percent == line.npos) break;

    line.remove_prefix(percent + 1);
    const auto length = ReferenceLength(bds, line);
    if (!length) return std::nullopt;
    result += Replacement(bds, line.substr(0, *length));
    line.remove_prefix(*length + 1);
  }
  if (result.size() > kMaxSubstitutedLength) return Fail(bds, Message::SubstitutionTooLong);

  const auto operand = IncludeOperand(result);
  const bool callsInclude = operand && !operand->empty() && (bds.settings.includeOptions & Settings::kCallIncludes);
  return callsInclude ? IncludeAsCall(bds, *operand) : result;
}
