#include "extensions/extender_values.h"

#include "automation/objects.h"
#include "automation/variant_values.h"

bool ExportValue(const ValueCell& cell, ExtenderValue& record) {
  record = {.real = cell.real, .integer = cell.integer, .flags = cell.flags};
  if (Is(cell, ORN_ARRAY)) record.pointer = &ArrayOf(cell);
  if (!IsObjectValue(cell)) return !Is(cell, ORN_VARIANT) || SUCCEEDED(CopyDereferenced(cell.variant, record.variant));

  record.flags = (cell.flags & ~(ORN_COMOBJ | ORN_COMTEMP)) | ORN_VARIANT;
  record.variant.vt = VT_DISPATCH;
  record.variant.pdispVal = ComPtr(ObjectOf(cell).holder->dispatch).Detach();
  return record.variant.pdispVal != nullptr;
}

bool ImportValue(BDS& bds, const ExtenderValue& record, Value& value) {
  constexpr uint32_t kNumberFlags = ORN_INT | ORN_FLOAT | ORN_FILE | ORN_BINBUF;
  if ((record.flags & ORN_COMOBJ) == ORN_COMOBJ) return false;
  if ((record.flags & ORN_ARRAY) && record.pointer) {
    value.SetArray(ArrayOfRecord(record));
    return true;
  }

  value.Adopt({});
  if ((record.flags & ORN_VARIANT) && !SetVariantCopy(bds, value, record.variant)) return false;
  value.real = record.real;
  value.integer = record.integer;
  value.flags |= record.flags & kNumberFlags;
  if (record.pointer && (record.flags & ORN_UNICODE)) {
    value.wideText = bds.heap.Store<wchar_t>(static_cast<const wchar_t*>(record.pointer));
    value.flags |= ORN_UNICODE;
  } else if (record.pointer && (record.flags & ORN_STRING)) {
    value.text = bds.heap.Store<char>(static_cast<const char*>(record.pointer));
    value.flags |= ORN_STRING;
  }
  return true;
}
