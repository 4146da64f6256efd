// The open If blocks, loops and Switches, and the GoSubs, functions and called files that are running.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/values/value.h"

class ScriptText;

// Where a statement stands.
struct ScriptPlace {
  ScriptText* script = nullptr;
  int lineOffset = -1;
  int16_t function = -1;  // the index of the function that is running, at any depth
  bool inBody = false;    // the script is that function's body, and not a file that it has called
};

enum class FrameTag : uint8_t { While, For, ForEach, Switch, If, Else, GoSub, Call, Function };
enum class CallKind : uint8_t { Script, DialogCallback, ErrorHandler, ComEvent };

// How the last If came out, for a Then or an Else that has its statement on the same line.
enum class OneLineIf : int8_t { None = -1, False, True };

// The run state of the top frame decides whether statements run. Hosts see these numbers.
enum RunState : uint8_t {
  kRunning = 0,
  kSeekingBranch = 1,
  kSkippingToEnd = 2,
  kContinuePending = 4,
  kBreakPending = 8
};

struct StructureFrame {
  ScriptPlace place;  // of the line that opened it
  FrameTag tag;
  RunState state;
  bool savedInLoop;
  OneLineIf savedOneLineIf;
  CallKind callKind;
  bool rereadsLine;  // For: `reentry` is the whole line, in which the To must be found again
  uint32_t reentry;  // where a loop goes round, or a GoSub comes back to
  int switchValue;
  Symbol variable;  // of a For or ForEach
};

// How far a ForEach has come in its collection. The automation area derives from it.
struct Enumeration {
  virtual ~Enumeration() = default;
};

struct ForEachLoop {
  int depth;  // with its frame on top
  std::string collectionText;
  Origin variable;  // that holds the collection, if one does
  Value held;       // the collection otherwise
  std::unique_ptr<Enumeration> position;
  bool failed = false;
};

class StructureStack {
 public:
  static constexpr int kMaxDepth = 100;

  int Depth() const { return depth_; }
  std::span<const StructureFrame> Frames() const { return {frames_.data(), static_cast<size_t>(depth_)}; }
  // Null when the stack is empty.
  StructureFrame* Top() { return depth_ > 0 ? &frames_[depth_ - 1] : nullptr; }
  StructureFrame* TopIf(FrameTag tag) { return depth_ > 0 && Top()->tag == tag ? Top() : nullptr; }

  RunState State() const { return depth_ > 0 ? frames_[depth_ - 1].state : kRunning; }
  bool IsSkipping() const { return State() != kRunning; }

  // Null when the stack is full.
  StructureFrame* Push(const StructureFrame& frame) {
    return depth_ < kMaxDepth ? &(frames_[depth_++] = frame) : nullptr;
  }
  void Pop() { PopTo(depth_ - 1); }
  void PopTo(int depth) {
    depth_ = depth;
    while (!loops.empty() && loops.back()->depth > depth) {
      // Taken off first: releasing the collection can run script code.
      const auto ended = std::move(loops.back());
      loops.pop_back();
    }
  }

  std::vector<std::unique_ptr<ForEachLoop>> loops;  // one for each ForEach frame that has started

 private:
  int depth_ = 0;
  std::array<StructureFrame, kMaxDepth> frames_;
};
