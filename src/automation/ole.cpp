#include "automation/ole.h"

#include <atomic>

#include "automation/dotnet/host.h"

namespace {

struct OleState : AreaState {
  bool oleInitialized = false;
};

// Counts the starts of OLE, in order to undo those of instances that the host never tore down.
class CComAdapter {
 public:
  // This runs under the loader lock, where OLE can be stopped only by its own thread in a process that goes on.
  ~CComAdapter() {
    const auto isShuttingDown = FindExport<BOOLEAN WINAPI()>(GetModuleHandleW(L"ntdll"), "RtlDllShutdownInProgress");
    if (thread_ != GetCurrentThreadId() || !isShuttingDown || isShuttingDown()) return;
    while (starts_ > 0) Stop();
  }

  bool Start() {
    if (FAILED(OleInitialize(nullptr))) return false;
    thread_ = starts_++ == 0 || thread_ == GetCurrentThreadId() ? GetCurrentThreadId() : kSeveralThreads;
    return true;
  }

  void Stop() {
    --starts_;
    OleUninitialize();
  }

 private:
  static constexpr DWORD kSeveralThreads = 0;

  std::atomic<int> starts_ = 0;
  std::atomic<DWORD> thread_ = kSeveralThreads;
};

CComAdapter adapter;

}  // namespace

bool RequireOle(BDS& bds) {
  bool& initialized = bds.State<OleState>().oleInitialized;
  initialized = initialized || adapter.Start();
  return initialized || Fail(bds, Message::ComSystemInitializationFailure);
}

void ComTerminate(BDS& bds) {
  if (CDotNet* dotNet = bds.FindState<CDotNet>()) dotNet->Terminate();
  OleState* ole = bds.FindState<OleState>();
  if (ole && std::exchange(ole->oleInitialized, false)) adapter.Stop();
}
