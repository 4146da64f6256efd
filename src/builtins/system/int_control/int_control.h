// IntControl: numbered requests that read and change settings, or reach operations without a built-in of their own.
#pragma once

#include <initializer_list>

#include "base/number_text.h"
#include "core/language/call.h"

// One request. Its parameters count from 1 to 4. The answer is a text, and starts as "1".
class IntControlCall {
 public:
  explicit IntControlCall(Call& builtin) : bds(builtin.bds), call(builtin) {}

  CText<char> Text(int parameter) const { return call.Text<char>(parameter + 1); }
  int Int(int parameter) const { return TextToInt(Text(parameter).substr(0, kMaxNumberLength)); }

  void Answer(std::string_view text) { call.Return(text); }
  void Answer(int64_t number) { Answer(IntToText(number)); }
  void Fail(Message error) { call.Fail(error); }

  // Answers a setting's value and, when parameter 1 lies in the range, makes that the new one.
  void Exchange(int& setting, int lowest, int highest) {
    Answer(setting);
    if (Int(1) >= lowest && Int(1) <= highest) setting = Int(1);
  }

  BDS& bds;
  Call& call;

 private:
  static constexpr size_t kMaxNumberLength = 18;
};

struct IntControlRequest {
  int number;
  void (*handler)(IntControlCall&);
};

// A file declares its requests with one of these at namespace scope, beside the code that they concern.
struct IntControlGroup {
  IntControlGroup(std::initializer_list<IntControlRequest> requests);
};
