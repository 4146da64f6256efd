// The state of one engine instance.
#pragma once

#include <windows.h>

#include <concepts>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/owners.h"
#include "core/language/names.h"
#include "core/language/structure_stack.h"
#include "core/language/token.h"
#include "core/language/udf_record.h"
#include "core/message.h"
#include "core/settings.h"
#include "core/values/string_heap.h"
#include "core/values/value.h"
#include "core/values/variable_table.h"
#include "orn/orn.h"

struct HostLink {
  HGLOBAL engine = nullptr;  // the block that holds this BDS
  HostEntry* entry = nullptr;
  HWND window = nullptr;
  HWND dialogOwner = nullptr;  // the window's parent, or the window itself
  uint64_t value = 0;          // handed back with every call into the host or an extender
  uint32_t noticeBits = 0;
  std::string productName;
  std::string versionText;
  std::string noticeLine;
  HANDLE runAsToken = nullptr;  // the user that programs are started as; see SetRunAsToken
  HWINSTA runAsWindowStation = nullptr;
  uint32_t runAsFlags = 0;
};

enum class HandlerMode { StandingGoTo = -1, None, GoTo, GoSub, Function };

struct Handler {
  HandlerMode mode;
  Symbol function = Symbol::None;
};

enum TraceMode { kTraceOff, kTraceLines, kTraceFailures };

// What belongs to the script, function or called file that is running. A NestedRun saves and restores it whole.
struct RunContext {
  Cursor cursor;
  ScriptPlace place;
  Symbol scriptFile = Symbol::None;
  Origin pendingTarget;  // the variable that the statement is assigning to
  bool assignmentAllowed = true;
  bool inLoop = false;
  bool inExecute = false;
  OneLineIf oneLineIf = OneLineIf::None;
  Handler cancelHandler{HandlerMode::StandingGoTo};
  Handler errorHandler{HandlerMode::None};
  int singleStep = 0;
  TraceMode traceMode = kTraceOff;
  TraceMode savedTraceMode = kTraceOff;  // the caller's
  Symbol traceFile = Symbol::None;
  int16_t tracedFunction = -1;                     // the last one that the trace has written a heading for
  std::shared_ptr<const std::string> pendingLine;  // whose trace entry is still to be written
  const RunContext* caller = nullptr;
};

enum class ErrorMode { Off, Cancel, Notify };

struct ErrorState {
  ErrorMode mode = ErrorMode::Cancel;
  Message handlerCode = Message::None;  // what handlers and LastError report
  int extraCode = 0;                    // the real number behind a control code, an extender error or an ErrorEvent
  bool resumeAfterReport = false;       // the user has seen the error and chose to go on
  Message passedOn = Message::None;     // the handler function has had this error of the statement, and passed it on
  std::string extenderErrorText;        // of the last extender error or ErrorEvent
  std::string info;                     // the additional error text
  std::string loggedText;               // of the last box that went to the log
  std::string loggedCaption;
};

struct RunControl {
  int active = 0;  // run loops in progress
  int callNesting = 0;
  int functionDepth = 0;
  bool exitRequested = false;
  bool breakSeen = false;
  bool reportBreak = true;
  bool fastPumping = false;
  bool pumpSuppressed = false;
  bool mayHavePosted = false;  // something ran since the last pump that could have posted a message
  DWORD lastPumpTick = 0;
  uintptr_t stackFloor = 0;  // recursion stops at this address
  HCURSOR mouseCursor = nullptr;
  int lastResult = 0;  // how the last run loop ended
  Message lastError = Message::None;
};

enum class StatementKind {
  Plain,
  OneLineIf,
  Skipped,
  While,
  End,
  Switch,
  Break,
  Continue,
  For,
  GoSub,
  BlockIf,
  Else,
  Case,
  Function,
  Call,
  ElseIf
};

enum class GoSubKind { Script, CancelHandler, ErrorHandler };

// What the last statement was and did, for the trace and the debugger.
struct LastStatement {
  explicit LastStatement(BDS& bds) : value(bds) {}

  StatementKind kind = StatementKind::Plain;
  bool outcome = false;
  bool skipped = false;  // it stood in a region that does not run
  GoSubKind goSubKind = GoSubKind::Script;
  Message error = Message::None;
  Value value;  // kept only while the run is Observed
};

// The base of an area's own state; see BDS::State.
struct AreaState {
  virtual ~AreaState() = default;
};

// Members that own script values come after the heap, so that they are destroyed before it.
struct BDS : RunContext {
  static constexpr uint32_t kBlockSize = 78392;

  BDS() = default;
  BDS(const BDS&) = delete;
  ~BDS();

  const BDS* self = this;  // tells a live instance from any other memory
  Message error = Message::None;
  HostLink host;
  Settings settings;
  ErrorState errors;
  RunControl run;
  SymbolTable symbols;
  StringHeap heap{*this};
  std::unordered_set<ArrayBlock*> unclaimedArrays;  // made for a host or extender, and held by no value yet
  Levels levels;
  Names names;
  std::vector<std::unique_ptr<UdfRecord>> functions;
  StructureStack structures;
  ScriptPlace dialogOrigin;
  LastStatement last{*this};

  bool Failed() const { return error != Message::None; }
  void ClearError() { error = Message::None; }
  bool Observed() const { return (singleStep | traceMode) != 0; }
  VariableTable& Variables() { return levels.Current(); }
  const std::string& ScriptFileName() const { return symbols.Name(scriptFile); }

  // The instance's one T, a type derived from AreaState that only its area needs to see. It is made on first use and
  // destroyed at the very end of teardown.
  template <std::derived_from<AreaState> T>
  T& State() {
    const size_t index = StateIndex<T>();
    if (index >= states_.size()) states_.resize(index + 1);
    if (!states_[index]) states_[index] = std::make_unique<T>();
    return static_cast<T&>(*states_[index]);
  }

  // The instance's T, or null when nothing has used it yet. Teardown asks this way, since it must not allocate.
  template <std::derived_from<AreaState> T>
  T* FindState() {
    const size_t index = StateIndex<T>();
    return index < states_.size() ? static_cast<T*>(states_[index].get()) : nullptr;
  }

 private:
  static size_t NextStateIndex();
  template <class T>
  static size_t StateIndex() {
    static const size_t index = NextStateIndex();
    return index;
  }

  std::vector<std::unique_ptr<AreaState>> states_;
};
static_assert(sizeof(BDS) <= BDS::kBlockSize);

// What Fail returns: false, null, nullopt or an enumeration's zero, whichever the failing function needs.
struct Failure {
  template <class T>
    requires std::same_as<T, bool> || std::is_pointer_v<T> || std::is_enum_v<T>
  operator T() const {
    return T{};
  }
  // Not for an optional of the types above, where it could mean either.
  template <class T>
    requires std::is_class_v<T> || (std::is_arithmetic_v<T> && !std::same_as<T, bool>)
  operator std::optional<T>() const {
    return std::nullopt;
  }
};

// Sets the error word: `return Fail(bds, Message::DivideByZero);`.
inline Failure Fail(BDS& bds, Message error) {
  bds.error = error;
  return {};
}

// The same, unless an earlier error is waiting.
inline Failure FailUnlessFailed(BDS& bds, Message error) { return Fail(bds, bds.Failed() ? bds.error : error); }

// Runs `work`, and turns exhausted memory, the only exception there is, into the error word and a zero result.
// Statements and built-ins run inside one; exports, window procedures and COM methods need their own.
template <class Work>
auto CatchOutOfMemory(BDS& bds, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    bds.error = Message::OutOfStringSpace;
  } catch (const std::length_error&) {
    bds.error = Message::OutOfStringSpace;
  }
  return decltype(work())();
}

// False, with the error word set, when recursion has come close to the end of the thread's stack.
inline bool HasStackRoom(BDS& bds) {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > bds.run.stackFloor) return true;
  return Fail(bds, Message::NestingTooComplex);
}

// Opens an instance for the length of an export: locks its block and the host's variable table. False for a handle
// that holds no live instance.
class EngineAccess {
 public:
  explicit EngineAccess(HGLOBAL engine);

  explicit operator bool() const { return live_; }
  BDS& operator*() const { return *block_.Get(); }
  BDS* operator->() const { return block_.Get(); }

  bool HasVariables() const { return static_cast<bool>(table_); }

 private:
  LockedBlock<BDS> block_;
  bool live_;
  LockedBlock<VariableRecord> table_;
};
