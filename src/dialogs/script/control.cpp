#include "dialogs/script/control.h"

#include <commctrl.h>

#include "base/item_list.h"
#include "base/module.h"
#include "base/number_text.h"
#include "core/diagnostics/controls.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"
#include "dialogs/script/dialog_record.h"

namespace {

// Far beyond any screen, and small enough for sums.
constexpr int kMaxPixels = 1 << 24;

constexpr std::pair<uint32_t, DWORD> kWindowStyles[] = {
    {kReadOnly, ES_READONLY},
    {kPassword, ES_PASSWORD},
    {kDigitsOnly, ES_NUMBER},
    {kFlat, BS_FLAT},
    {kExactHeight, LBS_NOINTEGRALHEIGHT},
    {kCentered, SS_CENTER},
    {kRightAligned, SS_RIGHT},
    {kNoHeader, LVS_NOCOLUMNHEADER},
    {kSingleSelection, LVS_SINGLESEL},
    {kEditableLabels, LVS_EDITLABELS},
};
constexpr std::pair<uint32_t, uint32_t> kRivalStyles[] = {{kCentered, kRightAligned}, {kCaretAtStart, kCaretAtEnd}};
constexpr uint32_t kFixedStyles = kListOnly | kExactHeight;
constexpr uint32_t kVisibleStyles = kHidden | kDisabled | kPassword | kDefaultButton | kFlat | kCentered |
                                    kRightAligned | kShield | kGridLines | kFullRowSelection;

DWORD DlgTypeStyleFlags(uint32_t bits) {
  DWORD flags = 0;
  for (const auto& [bit, flag] : kWindowStyles) flags |= bits & bit ? flag : 0;
  return flags;
}

std::string MenuItemNames(const Control& owner) {
  std::vector<std::string_view> names;
  for (const Control* item : owner.dialog.controls) {
    if (item->Is(ControlType::MenuItem) && item->Handle() == owner.popup.Get()) names.push_back(item->name);
  }
  return JoinItems<char>(names, "\t");
}

// An edit box that is lower than its text would draw over its bottom edge.
void KeepTextOffTheFrame(HDC context, HWND edit) {
  wchar_t text[32];
  SIZE size{};
  RECT client, clip;
  GetTextExtentPoint32W(context, text, GetWindowTextW(edit, text, std::size(text)), &size);
  GetClientRect(edit, &client);
  if (client.bottom > size.cy || GetClipBox(context, &clip) == NULLREGION) return;
  ExcludeClipRect(context, client.left, client.bottom, client.right, client.bottom + size.cy);
}

}  // namespace

void Place::SetUnits(size_t which, int units) {
  int* const coordinates[] = {&x, &y, &width, &height};
  *coordinates[which] = std::clamp(which % 2 ? UnitsToPixelsY(units) : UnitsToPixelsX(units), -kMaxPixels, kMaxPixels);
}

NumberList::NumberList(std::string_view text, size_t limit) {
  for (const std::string_view word : SplitItems(text, " ")) {
    if (word.empty() || numbers.size() == limit) continue;
    const auto number = word.front() == '+' ? std::nullopt : WholeTextToInt(word);
    malformed = !number;
    if (malformed) return;
    numbers.push_back(*number);
  }
}

Control::Control(DialogRecord& owner, ControlDefinition&& definition)
    : ControlDefinition(std::move(definition)), dialog(owner), bds(owner.bds) {
  if (textColor == kNoColor) textColor = DefaultTextColor();
  if (backColor == kNoColor) backColor = DefaultBackColor();
}

// ---- The window ----

bool Control::CreateChild(DWORD windowStyle, DWORD extendedStyle, CText<wchar_t> title, void* parameter) {
  // Both alignments together would be another kind of static control.
  windowStyle |= WS_CHILD | DlgTypeStyleFlags(style & kind->styles & ~(Has(kCentered) ? kRightAligned : 0));
  if (!Has(kHidden)) windowStyle |= WS_VISIBLE;
  if (!IsUsable() && (kind->styles & kDisabled)) windowStyle |= WS_DISABLED;
  window = CreateWindowExW(extendedStyle, kind->windowClass, title.c_str(), windowStyle, place.x, place.y, place.width,
                           place.height, dialog.window, reinterpret_cast<HMENU>(INT_PTR{kFirstId + position}),
                           EngineModule(), parameter);
  if (!window) return DialogErrorReport(bds, Message::DialogBoxWindowCreationFailed, Narrow(bds, text));
  if (TakesFontMessage()) Send(WM_SETFONT, reinterpret_cast<WPARAM>(Font()));
  return true;
}

// Push buttons and pictures draw their text with Font() themselves, and a hosted control gets its font when it is made.
bool Control::TakesFontMessage() const {
  using enum ControlType;
  return !Is(PushButton) && !Is(PictureButton) && !Is(Picture) && !Is(ComControl);
}

bool Control::LoadCommonControls(DWORD classes) const {
  const INITCOMMONCONTROLSEX wanted{sizeof wanted, classes};
  if (InitCommonControlsEx(&wanted)) return true;
  return DialogErrorReport(bds, Message::DialogControlRequiresWindows95Internet);
}

HFONT Control::Font() const {
  if (ownFont) return ownFont.Get();
  return dialog.font && (kind->fields & kFontField) ? dialog.font.Get()
                                                    : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Control::Subclass(HWND target) {
  SetWindowSubclass(target, SubclassProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT Control::SubclassProcedure(HWND target, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self) {
  Control& control = *reinterpret_cast<Control*>(self);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(target, SubclassProcedure, id);
  // The default procedure hands the request up to the dialog, where an edit box would show a menu of its own.
  if (message == WM_CONTEXTMENU && control.popup) return DefWindowProcW(target, message, wParam, lParam);
  return CatchOutOfMemory(control.bds, [&] { return control.Filter(target, message, wParam, lParam); });
}

LRESULT Control::Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(target, message, wParam, lParam);
}

bool Control::TakeFirstFocus() {
  if (!FocusWindow() || !(GetWindowLongW(FocusWindow(), GWL_STYLE) & WS_TABSTOP)) return false;
  dialog.FocusOn(FocusWindow());
  return true;
}

Place Control::Bounds() const {
  RECT frame{};
  RECT part;
  for (const HWND piece : {window, FocusWindow()}) {
    if (!GetWindowRect(piece, &part)) return {};
    frame = piece == window ? part
                            : RECT{std::min(frame.left, part.left), std::min(frame.top, part.top),
                                   std::max(frame.right, part.right), std::max(frame.bottom, part.bottom)};
  }
  MapWindowPoints(nullptr, dialog.window, reinterpret_cast<POINT*>(&frame), 2);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

void Control::Move(const Place& target) {
  if (dialog.deferredMoves) {
    dialog.deferredMoves = DeferWindowPos(dialog.deferredMoves, window, nullptr, target.x, target.y, target.width,
                                          target.height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(window, target.x, target.y, target.width, target.height, TRUE);
    Repaint();
  }
}

void Control::Repaint() const {
  if (!window || !dialog.window) return;
  const RECT area = Bounds().Rect();
  RedrawWindow(dialog.window, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// ---- Styles ----

bool Control::ChangeStyle(uint32_t bits, bool add) {
  bits &= kind->styles & ~kFixedStyles;
  const uint32_t before = style;
  style = add ? style | bits : style & ~bits;
  for (const auto& [first, second] : kRivalStyles) {
    if (add && (bits & (first | second))) style &= ~(bits & second ? first : second);
  }
  const uint32_t changed = style ^ before;
  if (changed) ApplyStyle(changed);
  if (changed & kVisibleStyles) Repaint();
  return changed;
}

void Control::ApplyStyleTo(HWND target, uint32_t changed) const {
  if (changed & kHidden) ShowWindow(target, Has(kHidden) ? SW_HIDE : SW_SHOWNA);
  if ((changed & (kHidden | kDisabled)) && (kind->styles & kDisabled)) EnableWindow(target, IsUsable());
  if (changed & kReadOnly) SendMessageW(target, EM_SETREADONLY, Has(kReadOnly), 0);
  if (changed & kPassword) SendMessageW(target, EM_SETPASSWORDCHAR, Has(kPassword) ? '*' : 0, 0);
  if (const DWORD flags = DlgTypeStyleFlags(changed & ~(kReadOnly | kPassword))) {
    const DWORD kept = GetWindowLongW(target, GWL_STYLE) & ~flags;
    SetWindowLongW(target, GWL_STYLE, static_cast<LONG>(kept | (DlgTypeStyleFlags(style & changed) & flags)));
  }
}

// ---- Colours ----

COLORREF Control::DefaultTextColor() const {
  if (dialog.textColor != kNoColor && (kind->fields & kTextColorField)) return dialog.textColor;
  if (Is(ControlType::PushButton)) return GetSysColor(COLOR_BTNTEXT);
  return Is(ControlType::ItemBox) || Is(ControlType::DropListBox) ? GetSysColor(COLOR_WINDOWTEXT) : kNoColor;
}

COLORREF Control::DefaultBackColor() const {
  using enum ControlType;
  if (Is(EditBox) || Is(DropListBox) || Is(MultiLineBox) || Is(Spinner)) return GetSysColor(COLOR_WINDOW);
  return Is(ComControl) ? GetSysColor(COLOR_BTNFACE) : kNoColor;
}

bool Control::IsTransparent() const {
  using enum ControlType;
  return backColor == kNoColor && (Is(StaticText) || Is(VaryText) || Is(RadioButton) || Is(CheckBox));
}

HBRUSH Control::OnColor(HDC context, HWND painted) {
  if (Is(ControlType::EditBox) || Is(ControlType::Spinner)) KeepTextOffTheFrame(context, painted);
  if (textColor == kNoColor && !backBrush && !IsTransparent()) return nullptr;
  if (textColor != kNoColor) SetTextColor(context, textColor);
  backColor == kNoColor ? SetBkMode(context, TRANSPARENT) : SetBkColor(context, backColor);
  if (backBrush) return backBrush.Get();
  if (IsTransparent()) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return GetSysColorBrush(Is(ControlType::GroupBox) ? COLOR_BTNFACE : COLOR_WINDOW);
}

// ---- Variables ----

std::optional<std::wstring> Control::ReadVariable() {
  if (variable.empty()) return std::nullopt;
  auto content = DlgVariableText(bds, variable);
  if (!content && !bds.Failed()) WriteVariable("");
  return content;
}

void Control::WriteValue(Value&& content) {
  if (!variable.empty()) AssignVariable(bds, variable, std::move(content));
}

// ---- Properties ----

bool Control::GetTitle(const PropertyRequest& request) {
  return request.property == Property::Title ? request.Answer(WindowText(window)) : Control::Get(request);
}

bool Control::SetTitle(const PropertyRequest& request) {
  if (request.property != Property::Title) return Control::Set(request);
  request.Answer(SetWindowTextW(window, request.Text().c_str()));
  if (!backBrush) Repaint();
  return true;
}

bool Control::Get(const PropertyRequest& request) {
  switch (request.property) {
    case Property::BackColor:
      return (kind->fields & kBackColorField) && request.Answer(backBrush ? ColorText(backColor) : "DEFAULT");
    case Property::Bitmap:
      return (kind->fields & kBitmapField) && request.Answer(image ? image.FileName() : "DEFAULT");
    case Property::TextColor:
      return (kind->fields & kTextColorField) &&
             request.Answer(textColor == DefaultTextColor() ? "DEFAULT" : ColorText(textColor));
    case Property::Place: {
      const Place now = Bounds();
      return request.Answer(Format("%d %d %d %d", PixelsToUnitsX(now.x), PixelsToUnitsY(now.y),
                                   PixelsToUnitsX(now.width), PixelsToUnitsY(now.height)));
    }
    case Property::MenuItems:
      return popup && request.Answer(MenuItemNames(*this));
    case Property::Handle:
      return Handle() && request.Answer(HandleToLong(Handle()));
    default:
      return false;
  }
}

bool Control::Set(const PropertyRequest& request) {
  const auto is = [&](Property property, uint32_t field) {
    return request.property == property && (kind->fields & field);
  };
  if (is(Property::BackColor, kBackColorField) || is(Property::TextColor, kTextColorField)) {
    SetColor(request);
  } else if (is(Property::Bitmap, kBitmapField)) {
    SetBitmap(request);
  } else if (request.property == Property::Place && window) {
    SetPlace(request);
  } else {
    return false;
  }
  return bds.Failed() || request.Answer(1);
}

void Control::SetColor(const PropertyRequest& request) {
  const std::string_view wanted = Trim<char>(request.NarrowText());
  const auto color = DlgParseColor(wanted);
  if (!color && !wanted.empty() && !IsDefault(wanted)) {
    DialogErrorReport(bds, Message::DialogBadColorDescription, wanted);
    return;
  }
  if (request.property == Property::TextColor) {
    textColor = color.value_or(DefaultTextColor());
  } else {
    backColor = color.value_or(DefaultBackColor());
    backBrush.Reset(color ? CreateSolidBrush(*color) : nullptr);
  }
  ApplyColors();
}

void Control::SetBitmap(const PropertyRequest& request) {
  const std::string_view file = Trim<char>(request.NarrowText());
  if (file.empty() || IsDefault(file)) {
    image.Clear();
  } else if (!image.Load(bds, file)) {
    DialogErrorReport(bds, Message::DialogBadBitmapFile, file);
  }
  Repaint();
}

void Control::SetPlace(const PropertyRequest& request) {
  const NumberList list(request.NarrowText(), 4);
  if (list.malformed) {
    DialogErrorReport(bds, Message::DialogExpectingNumericValueParameter, request.NarrowText());
    return;
  }
  Place target = Bounds();
  for (size_t i = 0; i < list.numbers.size(); ++i) target.SetUnits(i, list.numbers[i]);
  Move(target);
}
