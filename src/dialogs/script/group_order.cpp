// The tab order of a dialog with group boxes.
#include "dialogs/script/dialog_record.h"

namespace {

using Order = std::vector<Control*>;

// Takes the first free slot from the preferred one on; when there is none, makes room at the end.
size_t DlgPlaceInOrder(Order& order, size_t preferred, Control* control) {
  // A preferred slot beyond the end counts as the last one. The order must have a free slot
  // somewhere, which holds because it is as long as the list of controls and each is placed once.
  auto slot = std::find(order.begin() + std::min(preferred, order.size() - 1), order.end(), nullptr);
  if (slot == order.end()) {
    // Closes the last gap by moving what follows it one slot forward. With A, gap, B, C and a
    // preferred slot of 3, B and C move up and the new control goes last.
    const auto afterGap = std::find(order.rbegin(), order.rend(), nullptr).base();
    slot = std::move(afterGap, order.end(), afterGap - 1);
  }
  *slot = control;
  return slot - order.begin();
}

// The height in a drop list's definition is that with its list open.
int ClosedHeight(const Control& control) {
  if (!control.Is(ControlType::DropListBox)) return control.place.height;
  const int standard = CharacterHeight(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // With both fonts 13 high and an edge of 2, this is max(20, 15) + 4 = 24.
  return std::max((3 * standard + 1) / 2, CharacterHeight(control.Font()) + 2) + 2 * GetSystemMetrics(SM_CYEDGE);
}

bool Encloses(const Control& box, const Control& control) {
  // Group boxes are never members, so a box inside another forms a group of its own.
  if (control.IsMenu() || control.Is(ControlType::GroupBox)) return false;
  const RECT outer = box.place.Rect();
  const RECT inner = control.place.Rect();
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.top + ClosedHeight(control) <= outer.bottom;
}

// Moves the box and the controls within it from waiting to order. A control that lies in two boxes
// joins the one handled first, as it is then gone from waiting.
void PlaceGroup(Order& order, Order& waiting, size_t boxSlot) {
  Control* const box = std::exchange(waiting[boxSlot], nullptr);
  size_t slot = DlgPlaceInOrder(order, boxSlot, box);
  for (Control*& control : waiting) {
    if (!control || !Encloses(*box, *control)) continue;
    control->tabOrder = box->tabOrder;
    control->grouped = true;
    slot = DlgPlaceInOrder(order, slot + 1, std::exchange(control, nullptr));
  }
}

}  // namespace

void DlgGroupBoxOrder(DialogRecord& dialog) {
  Order waiting = dialog.controls;
  Order order(waiting.size());
  for (size_t i = 0; i < waiting.size(); ++i) {
    if (waiting[i] && waiting[i]->Is(ControlType::GroupBox)) PlaceGroup(order, waiting, i);
  }
  for (size_t i = 0, preferred = 0; i < waiting.size(); ++i) {
    if (!waiting[i]) continue;
    // Slot i was taken by a group: a control that sorts before that group looks for a gap from the
    // start, any other one behind slot i. If slot i is free, the search goes on behind the control
    // placed last.
    if (order[i]) preferred = waiting[i]->tabOrder < order[i]->tabOrder ? 0 : i + 1;
    preferred = DlgPlaceInOrder(order, preferred, waiting[i]) + 1;
  }
  dialog.controls = std::move(order);
  for (int position = 0; Control * control : dialog.controls) control->position = position++;
}
