// The window class "OrnComWin". The title that such a window is created with says what it hosts.
#pragma once

#include "core/bds.h"

class CComHost;

// The creation parameter. When the creation fails, the error word says why.
struct ComHostCreateParams {
  uint32_t size = sizeof(ComHostCreateParams);
  BDS* bds = nullptr;
  const char* licenseKey = nullptr;
  const std::byte* state = nullptr;  // what the control has saved, if anything
  uint32_t stateSize = 0;
  HFONT font = nullptr;
  COLORREF backColor = CLR_INVALID;
  int32_t isUnicode = TRUE;
  int32_t scriptsAllowed = FALSE;  // in a web page
};
static_assert(sizeof(ComHostCreateParams) == 64);

bool RegisterComHostWindowClass();

// Null once a window of the class has been destroyed.
CComHost* HostOfWindow(HWND window);

// Answers the control's IDispatch with a reference for the sender, or 0.
UINT GetControlMessage();
// wParam says whether the control is to hold back its events.
UINT FreezeEventsMessage();
// lParam points to a MSG. Answers 1 when the control has taken it as one of its own keys.
constexpr UINT kOfferKeyMessage = 0x37F;
