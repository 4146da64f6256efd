#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "instance.h"
#include "orn/orn.h"

// A call of the host by the engine.
struct HostCall {
  uint32_t request;
  AnswerProc* answerProc;
  ExtenderServices* services;
  ExtenderValue* arguments;
  int count;

  int Answer(const ExtenderValue& value, int status = ORN_STATUS_OK) const {
    return answerProc(status, nullptr, services, &value);
  }
};

// How a run went.
struct RunResult {
  bool started = false;
  int error = 0;       // the number in the last error box, or else the code with which the run stopped
  std::string output;  // in UTF-8: a line for each Echo
  std::vector<BoxLog::Box> boxes;
};

// A host for tests. It starts in log mode, answers Version with "test host", and offers Echo(value). When it ends it
// checks for leaks, and reports them through `onLeak`.
class TestHost {
 public:
  using Function = std::function<int(const HostCall&)>;

  explicit TestHost(InstanceLimits limits = {});
  ~TestHost();

  // Adds a row to the keyword table; the function returns a status.
  void Define(std::string_view name, KeywordEntry row, Function function);
  // Leaves log mode, so that boxes and dialogs really open.
  void ShowDialogs() { engine->Service(ORN_SERVICE_SET_LOG_MODE); }
  // Leaves log mode, which would cancel them, for dialogs that a DialogDriver answers, but answers the engine's error
  // dialogs itself with Exit, and takes their numbers for the result, as in log mode.
  void DriveDialogs();

  RunResult Run(std::string_view script);
  // The output, followed by "error N" when the run stopped on one.
  std::string Transcript(std::string_view script);

  // A variable of the main script, read from the table as a host does; null when there is none.
  const VariableRecord* Variable(std::string_view name) const;
  // For the exports that take the locked state.
  BDS* Bds() const;

  std::unique_ptr<Instance> engine;
  Function onNotice;
  static inline std::function<void(const std::string&)> onLeak;

 private:
  static HostEntry Serve;

  std::vector<KeywordEntry> keywords_;
  std::vector<Function> functions_;
  static LRESULT CALLBACK AnswerErrorDialog(int code, WPARAM wParam, LPARAM lParam);

  std::string output_;
  BoxLog log_;
  HHOOK errorHook_ = nullptr;
  int shownError_ = 0;
};
