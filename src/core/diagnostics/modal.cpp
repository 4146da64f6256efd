#include "core/diagnostics/modal.h"

#include "base/module.h"

ModalScope::ModalScope(BDS& bds, const char* soundEvent) : InputUnblocked(bds) {
  if (soundEvent) PlayEngineSound(bds, soundEvent);
  ForceForegroundWindow(bds, bds.host.dialogOwner);
}

ModalScope::ModalScope(BDS& bds, HWND owner) : InputUnblocked(bds) {
  const HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  ForceForegroundWindow(bds, root && root != GetAncestor(bds.host.window, GA_ROOT) ? root : bds.host.dialogOwner);
}

INT_PTR ModalDialogBox(const wchar_t* templateName, HWND owner, DLGPROC procedure, void* state) {
  return DialogBoxParamW(EngineModule(), templateName, owner, procedure, reinterpret_cast<LPARAM>(state));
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
