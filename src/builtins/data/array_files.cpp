// Arrays from and to text files: one line for each cell, or for each row of delimited values.
#include "builtins/data/array_files.h"

#include <climits>

#include "base/csv.h"
#include "base/file_io.h"
#include "base/line_reader.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

namespace {

enum CsvOption { kKeepBlanks = 1, kNoQuoting = 2 };

// ---- Reading ----

Failure ReportBadDataLine(BDS& bds, Message error, int64_t index) {
  AddErrorInfo(bds, MessageText(Message::HintInvalidDataAtLine, static_cast<int>(index + 1)));
  return Fail(bds, error);
}

// Hands each line and its index to `take`, which answers false when it has set the error word. NULs are an error
// without a replacement, and are dropped when that is 0. Gives the number of lines. A device or a pipe cannot be
// opened: it need never end, and cannot be read a second time.
template <class Take>
std::optional<int64_t> ForEachLine(BDS& bds, CText<wchar_t> name, std::optional<char> nulReplacement, Take take) {
  const NoCriticalErrorBoxes quiet;
  const UniqueHandle file = OpenForReading(name, bds.settings.readShareMode);
  if (!file || !IsDiskFile(file.Get())) return Fail(bds, Message::ErrorOpeningFile);
  LineReader<char> reader(file.Get(), {.bufferSize = FileReadBufferSize(file.Get(), bds.settings.fileReadBufferSize),
                                       .refuseNul = !nulReplacement,
                                       .nulReplacement = nulReplacement.value_or(0)});
  for (int64_t index = 0;; ++index) {
    switch (reader.Next()) {
      case LineStatus::Line:
        if (!take(reader.Line(), index)) return std::nullopt;
        break;
      case LineStatus::EndOfFile:
        return index;
      case LineStatus::TooLong:
        return ReportBadDataLine(bds, Message::FileReadLineTooLong, index);
      case LineStatus::ReadFailed:
        return Fail(bds, Message::ErrorReadingFile);
      case LineStatus::NulFound:
        return Fail(bds, Message::FileContainsNullCharacter);
    }
  }
}

const ArrayBlock* CreateTable(BDS& bds, Value& result, int64_t rows, int64_t columns) {
  if (rows > INT_MAX || columns > INT_MAX) return Fail(bds, Message::ArrayDimensionTooLarge);
  return CreateMyArray(bds, result, {static_cast<int>(rows), static_cast<int>(columns)});
}

// The file is read twice, so that the array is made once at its final size. It may have changed in between.
void ArrayFileGet(Call& call) {
  const std::wstring name = Widen(call.Text<char>(1));
  const auto nulText = call.Text<char>(2);
  if (nulText.size() > 1) return call.Fail(Message::InvalidNullChar);
  const char nul = nulText.c_str()[0];

  const auto lines = ForEachLine(call.bds, name, nul, [](std::string_view, int64_t) { return true; });
  if (!lines) return;
  const ArrayBlock* array = CreateTable(call.bds, call.Result(), *lines + std::max(call.Int(3), 0), 0);
  if (!array) return;
  ForEachLine(call.bds, name, nul, [&](std::string_view line, int64_t index) {
    if (index < *lines) StoreValue(call.bds, array->cells[index], MakeValue(call.bds, line));
    return true;
  });
}

void GetCsv(Call& call) {
  const auto delimiter = CsvDelimiter(call.Text<char>(3, ","));
  if (!delimiter) return call.Fail(Message::InvalidDelimiter);
  ArrayFileGetCsv(call.bds, call.Result(), Widen(call.Text<char>(1)),
                  {*delimiter, (call.Int(2) & kKeepBlanks) != 0, call.Int(4), call.Int(5)});
}

// ---- Writing ----

// Replaces the file of argument 1 by `rows` lines. `addRow` appends one to the output and answers whether it did; it
// sets the error word when it fails.
template <class AddRow>
void WriteRows(Call& call, uint32_t rows, AddRow addRow) {
  constexpr size_t kFlushSize = 1 << 16;
  const Settings& settings = call.bds.settings;
  const NoCriticalErrorBoxes quiet;
  const UniqueHandle file = OpenForWriting(Widen(call.Text<char>(1)), CREATE_ALWAYS, settings.writeShareMode);
  if (!file) return call.Fail(Message::ErrorOpeningFile);

  std::string output;
  size_t written = 0;
  for (uint32_t row = 0; row < rows && !call.bds.Failed(); ++row) {
    if (addRow(row, output)) output += LineTerminator(settings.fileLineEnd);
    if (output.size() < kFlushSize && row + 1 < rows && !call.bds.Failed()) continue;
    if (!WriteAll(file.Get(), output)) return call.Fail(Message::ErrorWritingFile);
    written += std::exchange(output, {}).size();
  }
  if (!call.bds.Failed()) call.Return(written);
}

bool IsUndefined(const ValueCell& cell) { return cell.flags == ORN_UNDEFINED; }

bool AddCellText(BDS& bds, const ValueCell& cell, bool quoting, std::string& output) {
  const auto text = IsUndefined(cell) ? std::string() : CellText(bds, cell);
  if (!text) return Fail(bds, Message::NotConvertibleToString);
  if (!quoting) {
    output += *text;
    return true;
  }
  output += '"';
  for (const char c : *text) output.append(c == '"' ? 2 : 1, c);
  output += '"';
  return true;
}

void ArrayFilePut(Call& call) {
  const ArrayBlock& array = call.Array(2);
  const bool writeAll = call.Int(3) != 0;
  if (array.dimensions > 1) return call.Fail(Message::ArrayDimensionCount);
  WriteRows(call, array.cellCount, [&](uint32_t row, std::string& output) {
    return (writeAll || !IsUndefined(array.cells[row])) && AddCellText(call.bds, array.cells[row], false, output);
  });
}

void ArrayFilePutCsv(Call& call) {
  const ArrayBlock& array = call.Array(2);
  const auto delimiter = CsvDelimiter(call.Text<char>(3, ","));
  const bool writeAll = call.Int(4) != 0;
  const bool quoting = !(call.Int(5) & kNoQuoting);
  if (!delimiter) return call.Fail(Message::InvalidDelimiter);
  if (array.dimensions != 0 && array.dimensions != 2) return call.Fail(Message::ArrayDimensionCount);
  WriteRows(call, array.sizes[0], [&](uint32_t row, std::string& output) {
    const auto cells = Cells(array).subspan(row * array.sizes[1], array.sizes[1]);
    if (!writeAll && std::ranges::all_of(cells, IsUndefined)) return false;
    for (const ValueCell& cell : cells) {
      if (&cell != cells.data()) output += *delimiter;
      if (!AddCellText(call.bds, cell, quoting, output)) return false;
    }
    return true;
  });
}

const BuiltinGroup kArrayFileBuiltins = {
    {Keyword::ArrayFileGet, ArrayFileGet},
    {Keyword::ArrayFileGetCsv, GetCsv},
    {Keyword::ArrayFilePut, ArrayFilePut},
    {Keyword::ArrayFilePutCsv, ArrayFilePutCsv},
};

}  // namespace

bool ArrayFileGetCsv(BDS& bds, Value& result, CText<wchar_t> fileName, const CsvLayout& layout) {
  int64_t columns = 0;
  const auto lines = ForEachLine(bds, fileName, std::nullopt, [&](std::string_view line, int64_t index) -> bool {
    const auto count = CountCsvFields(line, layout.delimiter);
    if (!count) return ReportBadDataLine(bds, Message::FileContainsInvalidCsvLine, index);
    columns = std::max<int64_t>(columns, *count);
    return true;
  });
  if (!lines) return false;
  const int64_t width = columns + std::max(layout.extraColumns, 0);
  const ArrayBlock* array = CreateTable(bds, result, *lines + std::max(layout.extraRows, 0), width);
  if (!array) return false;

  const auto fillRow = [&](std::string_view line, int64_t row) -> bool {
    CsvScanner scanner(line, layout.delimiter);
    for (int64_t column = 0; column < columns && row < *lines; ++column) {
      const std::string field = scanner.Next() ? scanner.Field(layout.keepBlanks) : "";
      if (scanner.Invalid()) return ReportBadDataLine(bds, Message::FileContainsInvalidCsvLine, row);
      StoreValue(bds, array->cells[row * width + column], MakeValue(bds, field));
    }
    return true;
  };
  return ForEachLine(bds, fileName, std::nullopt, fillRow).has_value();
}
