// Reading files into arrays.
#pragma once

#include "core/bds.h"

struct CsvLayout {
  char delimiter = ',';
  bool keepBlanks = false;
  int extraRows = 0;
  int extraColumns = 0;
};

// Makes `result` an array with a row for each line and a column for each field of the longest line. False, with the
// error word set, on failure.
bool ArrayFileGetCsv(BDS& bds, Value& result, CText<wchar_t> fileName, const CsvLayout& layout = {});
