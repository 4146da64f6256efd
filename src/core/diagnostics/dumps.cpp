#include "core/diagnostics/dumps.h"

#include "base/file_io.h"
#include "base/number_text.h"
#include "core/diagnostics/call_stack.h"
#include "core/diagnostics/settings_store.h"
#include "core/diagnostics/statistics.h"
#include "core/diagnostics/trace.h"
#include "core/values/conversion.h"

namespace {

constexpr size_t kMaxShownText = 255;
constexpr int kUsualCounters[] = {0, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51, 60, 70, 71, 80, 90, 91, 110, 111};

void WriteDump(BDS& bds, const std::string& beginning, std::string_view body, std::string_view end) {
  const char* missingLineEnd = body.empty() || body.ends_with('\n') ? "" : "\r\n";
  WriteTrace(bds, (beginning + "\r\n").append(body).append(missingLineEnd).append(end).append("\r\n"));
}

std::string FunctionRows(std::span<const KeywordEntry> rows) {
  std::string text;
  for (const KeywordEntry& row : rows) {
    text +=
        Format("%4d,  %d,  %016llX,  %8X,  %2d,  ", row.id, row.kind, row.argumentTypes, row.counts, row.nameLength);
    text.append(RowName(row)).append("\r\n");
  }
  return text;
}

std::string VariableText(BDS& bds, const ValueCell& cell) {
  if (cell.flags == ORN_UNDEFINED) return "<undefined>";
  if (cell.flags == ORN_UNINITIALIZED) return "<uninitialized>";
  if (Is(cell, ORN_ARRAY)) return "<array>";
  if (Is(cell, ORN_BINBUF)) return IntToText(cell.integer) + "  <binary buffer>";
  const Restorer pending(bds.error, Message::None);
  return std::string(Truncated(CellText(bds, cell).value_or("<complex data type>"), kMaxShownText));
}

std::string SettingsFileText(const BDS& bds) {
  const std::wstring name = SettingsFile();
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, name.c_str());
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const UniqueHandle file = OpenForReading(name, bds.settings.readShareMode);
  SetErrorMode(errorMode);
  return file ? ReadAll(file.Get()).value_or("<Error reading file>") : "<File not found>";
}

std::string InternalInfo(BDS& bds, std::string_view request, int parameter) {
  if (request.empty()) {
    std::string text;
    for (const int counter : kUsualCounters) text += *EngineStatsReport(bds, counter, 0, ReportForm::Readable);
    return text;
  }
  const auto report = IsIntegerText(request)
                          ? EngineStatsReport(bds, TextToInt(request), parameter, ReportForm::Readable)
                          : std::nullopt;
  return report.value_or("Invalid param: " + std::string(request));
}

}  // namespace

void DumpFunctionTable(BDS& bds) {
  std::string rows = FunctionRows(bds.names.BuiltinRows());
  if (!bds.names.ExtenderRows().empty()) {
    rows += "------------------ Extenders ------------------\r\n" + FunctionRows(bds.names.ExtenderRows());
  }
  WriteDump(bds, "---------- Begin function table dump ----------", rows,
            "----------- End function table dump -----------");
}

void DumpVariableTable(BDS& bds) {
  std::string rows;
  // By number, since asking an object for its text can run script code.
  for (size_t slot = 0; slot < bds.Variables().Records().size(); ++slot) {
    const VariableRecord& variable = bds.Variables().Records()[slot];
    if (!variable.name[0]) continue;
    rows += Format("%-13s  ", variable.name);
    rows += VariableText(bds, variable.cell) + "\r\n";
  }
  WriteDump(bds, "---------- Begin variable table dump ----------", rows,
            "----------- End variable table dump -----------\r\n\r\n" + std::string(60, '*') + "\r\n");
}

void DumpStructureStack(BDS& bds) {
  WriteDump(bds, "---------- Begin structure stack dump ----------",
            StructureStackToString(bds, StackForm::Display, "\r\n"), "-------- End structure stack dump --------");
}

void DumpSettingsFile(BDS& bds) {
  WriteDump(bds, "---------- Begin ZURUDEVE.INI dump ----------", SettingsFileText(bds),
            "----------- End ZURUDEVE.INI dump -----------");
}

void DumpKeywordLookup(BDS& bds, std::string_view rest) {
  const std::pair<const char*, int> figures[] = {{"VARNAMESIZE:", ORN_MAX_NAME_LENGTH},
                                                 {"PARENTSTART:", kFirstHostId},
                                                 {"UDFSTART:", kFirstUdfId},
                                                 {"ADDONSTART:", kFirstExtenderId},
                                                 {"NKEYTOKENS:", kKeywordCount},
                                                 {"lpBDS->nNextExtEntry:", std::ssize(bds.names.ExtenderRows())},
                                                 {"lpBDS->delim_type:", Id(bds.cursor.token.id)}};
  // The index is a constant that is built when the library loads.
  std::string text = "QuickLook structure is okay.\r\n";
  for (const auto& [label, figure] : figures) text += Format("%-21s %d\r\n", label, figure);
  text += Format("%-21s %s ", "lpBDS->prog:", std::string(rest).c_str());
  WriteDump(bds, "------- Begin keyword lookup debug dump -------", text,
            "-------- End keyword lookup debug dump --------");
}

void DumpInternalInfo(BDS& bds, std::string_view request, int parameter) {
  WriteDump(bds, "---------- Begin internal info dump -----------", InternalInfo(bds, request, parameter),
            "----------- End internal info dump ------------");
}
