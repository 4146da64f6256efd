#include <windows.h>

#include <mmsystem.h>

#include "core/hooks.h"

void PlayEngineSound(BDS& bds, const char* event) {
  if (bds.settings.sounds && !bds.settings.logMode) PlaySoundA(event, nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}
