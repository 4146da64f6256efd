#include "instance.h"

#include <cstring>
#include <stdexcept>

namespace {

HWND CreateHostWindow() {
  const WNDCLASSW windowClass{
      .lpfnWndProc = DefWindowProcW, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = L"OrnHost"};
  RegisterClassW(&windowClass);
  return CreateWindowW(windowClass.lpszClassName, L"ORN", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, windowClass.hInstance, nullptr);
}

uint32_t Require(uint32_t result) {
  if (result == 0) throw std::runtime_error("the engine could not be started");
  return result;
}

}  // namespace

Instance::Instance(HostEntry* entry, const KeywordEntry* keywords, uint64_t hostValue, InstanceLimits limits)
    : entry_(entry), keywords_(keywords), window_(CreateHostWindow()) {
  const auto init = [this](int mode, uint64_t a, uint64_t b, const void* s1 = nullptr, void* s2 = nullptr) {
    return Require(ViReDllInit(window_, engine_, a, mode, b, s1, s2));
  };
  engine_ = GlobalAlloc(GHND, init(ORN_INIT_CHECK_VERSION, ORN_INTERFACE_WORD, 0));
  const size_t slotSize = init(ORN_INIT_CREATE, 0, hostValue, "ORN");

  variables_ = GlobalAlloc(GHND, limits.variables * slotSize);
  init(ORN_INIT_VARIABLES, reinterpret_cast<uint64_t>(variables_), limits.variables);

  void* reserved = VirtualAlloc(nullptr, limits.heapReserved, MEM_RESERVE, PAGE_READWRITE);
  heap_ = static_cast<char*>(VirtualAlloc(reserved, limits.heapCommitted, MEM_COMMIT, PAGE_READWRITE));
  heapRecord_ = {.valid = 1, .committedStart = heap_, .committedBytes = limits.heapCommitted};
  init(ORN_INIT_HEAP, reinterpret_cast<uint64_t>(heap_), limits.heapCommitted, nullptr, &heapRecord_);
}

Instance::~Instance() {
  TearDown();
  VirtualFree(heap_, 0, MEM_RELEASE);
  GlobalFree(variables_);
  DestroyWindow(window_);
}

void Instance::TearDown() {
  if (!engine_) return;
  ViReDllInit(window_, engine_, 0, ORN_INIT_DESTROY, 0, nullptr, reinterpret_cast<void*>(entry_));
  engine_ = GlobalFree(engine_);
}

bool Instance::Run(std::string_view script) {
  // The zeros behind the text end it in either width.
  const HGLOBAL block = GlobalAlloc(GHND, script.size() + 2 * sizeof(wchar_t));
  void* bytes = GlobalLock(block);
  if (!bytes) return false;
  script.copy(static_cast<char*>(bytes), script.size());
  GlobalUnlock(block);
  const bool ran = ProcessZuDevBuffer(window_, engine_, block, entry_, keywords_);
  GlobalFree(block);
  return ran;
}

int64_t Instance::Service(int code, const void* text1, const void* text2, int64_t number, int64_t pointer) const {
  const auto text = [](const void* given) { return static_cast<char*>(const_cast<void*>(given)); };
  return DLLServices(engine_, code, text(text1), text(text2), number, reinterpret_cast<void*>(pointer));
}

std::string Instance::MessageText(uint32_t number) const {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const wchar_t*>(&LoadMyString), &module);
  constexpr size_t kRoom = 2050;  // as the engine's own message buffers
  char text[kRoom] = {};
  if (auto* bds = static_cast<BDS*>(GlobalLock(engine_))) {
    LoadMyString(bds, module, number, text, sizeof text);
    GlobalUnlock(engine_);
  }
  return text;
}
