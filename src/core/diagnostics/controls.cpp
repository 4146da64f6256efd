#include "core/diagnostics/controls.h"

#include "core/diagnostics/message_texts.h"

void SetDlgButtonNames(BDS& bds, HWND dialog) {
  const auto [ok, cancel] = bds.State<ButtonCaptions>().Take();
  SetDlgItemTextW(dialog, IDOK, (ok.empty() ? Widen(MessageText(Message::OkButton)) : ok).c_str());
  SetDlgItemTextW(dialog, IDCANCEL, (cancel.empty() ? Widen(MessageText(Message::CancelButton)) : cancel).c_str());
}

std::wstring WindowText(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

void SetControlText(HWND dialog, int id, std::string_view text) { SetDlgItemTextW(dialog, id, Widen(text).c_str()); }

bool FitPathToControl(HWND control, std::wstring& text) {
  RECT area;
  const HDC device = control && GetClientRect(control, &area) ? GetDC(control) : nullptr;
  if (!device) return false;
  const Finally release([&] { ReleaseDC(control, device); });
  const auto fits = [&](const std::wstring& candidate) {
    SIZE size;
    return GetTextExtentPoint32W(device, candidate.c_str(), static_cast<int>(candidate.size()), &size) &&
           size.cx <= area.right;
  };
  if (fits(text)) return true;

  // The two halves lose a character in turn, and the first try has already taken one from each.
  size_t left = (text.size() + 1) / 2;
  size_t right = text.size() / 2;
  const auto tryHalves = [&] {
    std::wstring shortened = text.substr(0, left) + L"..." + text.substr(text.size() - right);
    if (!fits(shortened)) return false;
    text = std::move(shortened);
    return true;
  };
  for (bool first = true; left > 0 && right > 0; first = false) {
    --left;
    if (!first && tryHalves()) return true;
    --right;
    if (tryHalves()) return true;
  }
  return false;
}
