#include "core/hooks.h"

bool ForceForegroundWindow(BDS& bds, HWND window, Activation which) {
  const Settings& settings = bds.settings;
  const int method =
      which == Activation::EngineDialog ? settings.dialogActivationMethod : settings.windowActivationMethod;
  return method >= 0 && SetForegroundWindow(window);
}
