#include "core/diagnostics/modal.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/module.h"

ModalScope::ModalScope(BDS& bds, const char* soundEvent) : InputUnblocked(bds) {
  if (soundEvent) PlayEngineSound(bds, soundEvent);
  ForceForegroundWindow(bds, bds.host.dialogOwner);
}

ModalScope::ModalScope(BDS& bds, HWND owner) : InputUnblocked(bds) {
  const HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  ForceForegroundWindow(bds, root && root != GetAncestor(bds.host.window, GA_ROOT) ? root : bds.host.dialogOwner);
}

namespace {

// How far a moved window stands out over the edge of the window that held it.
constexpr int kStandOut = 24;

// The innermost scope of this thread.
thread_local ClearOfOtherWindows* placing = nullptr;

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The highest top and lowest bottom of the shown windows of the process that hold the frame wholly.
struct Holders {
  HWND window;
  HWND hostRoot;
  RECT frame;
  std::optional<RECT> span;
};

BOOL CALLBACK NoteHolder(HWND candidate, LPARAM found) {
  auto& holders = *reinterpret_cast<Holders*>(found);
  RECT frame;
  DWORD process = 0;
  GetWindowThreadProcessId(candidate, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  if (candidate == holders.window || candidate == holders.hostRoot || !IsWindowVisible(candidate) ||
      !GetWindowRect(candidate, &frame) || !Contains(frame, holders.frame)) {
    return TRUE;
  }
  RECT& span = holders.span ? *holders.span : holders.span.emplace(frame);
  span.top = std::min(span.top, frame.top);
  span.bottom = std::max(span.bottom, frame.bottom);
  return TRUE;
}

void StandClear(HWND window, HWND hostRoot) {
  Holders holders{.window = window, .hostRoot = hostRoot};
  if (!GetWindowRect(window, &holders.frame)) return;
  EnumWindows(NoteHolder, reinterpret_cast<LPARAM>(&holders));
  if (!holders.span) return;
  const int height = holders.frame.bottom - holders.frame.top;
  const int screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int top = holders.span->top - kStandOut;
  if (top < screenTop) top = holders.span->bottom + kStandOut - height;
  if (top < screenTop || top + height > screenBottom) return;
  SetWindowPos(window, nullptr, holders.frame.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// A window is activated once it has its place and size, before it is first drawn.
LRESULT CALLBACK ClearOfOtherWindows::PlaceOnActivation(int code, WPARAM window, LPARAM details) {
  const auto hwnd = reinterpret_cast<HWND>(window);
  ClearOfOtherWindows* scope = placing;
  if (scope && code == HCBT_CREATEWND && !scope->opened_ &&
      !(reinterpret_cast<CBT_CREATEWNDW*>(details)->lpcs->style & WS_CHILD)) {
    scope->opened_ = hwnd;
  }
  if (scope && code == HCBT_ACTIVATE && hwnd == scope->opened_ && !scope->placed_) {
    scope->placed_ = true;
    StandClear(hwnd, scope->hostRoot_);
  }
  return CallNextHookEx(nullptr, code, window, details);
}

ClearOfOtherWindows::ClearOfOtherWindows(const BDS& bds)
    : hostRoot_(bds.host.dialogOwner ? GetAncestor(bds.host.dialogOwner, GA_ROOT) : nullptr),
      outer_(std::exchange(placing, this)),
      hook_(SetWindowsHookExW(WH_CBT, PlaceOnActivation, nullptr, GetCurrentThreadId())) {}

ClearOfOtherWindows::~ClearOfOtherWindows() {
  if (hook_) UnhookWindowsHookEx(hook_);
  placing = outer_;
}

INT_PTR ModalDialogBox(const wchar_t* templateName, HWND owner, DLGPROC procedure, void* state) {
  return DialogBoxParamW(EngineModule(), templateName, owner, procedure, reinterpret_cast<LPARAM>(state));
}

INT_PTR ModalDialogBox(const BDS& bds, const wchar_t* templateName, HWND owner, DLGPROC procedure, void* state) {
  const ClearOfOtherWindows placed(bds);
  return ModalDialogBox(templateName, owner, procedure, state);
}

void CenterWindowOnScreen(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MoveWindow(window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
             height, FALSE);
}

void RaiseDialog(BDS& bds, HWND dialog) {
  if (bds.settings.dialogActivationMethod > 0) ForceForegroundWindow(bds, dialog);
}
