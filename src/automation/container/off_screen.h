#pragma once

#include "base/owners.h"

// A bitmap to draw on in place of a window's client area.
class OffScreen {
 public:
  OffScreen(HDC target, const RECT& client)
      : target_(target),
        client_(client),
        bitmap_(CreateCompatibleBitmap(target, client.right, client.bottom)),
        context_(CreateCompatibleDC(target)) {
    SelectObject(context_.Get(), bitmap_.Get());
  }

  // The target itself when there is no memory for the bitmap.
  HDC Context() const { return bitmap_ && context_ ? context_.Get() : target_; }
  void Show() const { BitBlt(target_, 0, 0, client_.right, client_.bottom, Context(), 0, 0, SRCCOPY); }

 private:
  HDC target_;
  RECT client_;
  UniqueGdi<HBITMAP> bitmap_;
  Owned<HDC, DeleteDC> context_;
};
