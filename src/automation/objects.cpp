#include "automation/objects.h"

#include "automation/com_errors.h"
#include "automation/dotnet/host.h"
#include "automation/dotnet/wrapper.h"
#include "automation/variant_values.h"

namespace {

CComObjectAg* RecordOf(const ValueCell& value) { return static_cast<CComObjectAg*>(value.variant.byref); }

}  // namespace

void FreeValueVariant(ValueCell& value) {
  if (!IsObjectValue(value)) return ReleaseVariant(value.variant);
  CComObjectAg* record = RecordOf(value);
  value.variant = {};
  if (--record->users == 0) delete record;
}

bool CopyValueVariant(BDS& bds, const ValueCell& from, VARIANT& to) {
  if (IsObjectValue(from)) {
    ++RecordOf(from)->users;
    to = from.variant;
    return true;
  }
  const HRESULT status = CopyVariantValue(from.variant, to);
  return SUCCEEDED(status) || FailCom(bds, status, IsByRef(from.variant) ? "VariantCopyInd" : "VariantCopy");
}

CComObjectAg& OwnObjectOf(ValueCell& value) {
  if (CComObjectAg* shared = RecordOf(value); shared->users > 1) {
    value.variant.byref = new CComObjectAg{shared->holder, shared->events, shared->enumerator};
    --shared->users;
  }
  return *RecordOf(value);
}

std::optional<int> InterfaceNumber(const ValueCell& value) {
  if (IsObjectValue(value)) {
    const DispatchHolder& holder = *ObjectOf(value).holder;
    return holder.dispatch ? PointerNumber(holder.dispatch.Get()) : PointerNumber(&holder.constants);
  }
  const VARIANT plain = PlainVariant(value);
  return IsInterfaceType(plain.vt) ? std::optional(PointerNumber(plain.punkVal)) : std::nullopt;
}

void SetObject(Value& value, std::shared_ptr<DispatchHolder> holder) {
  ValueCell cell{.variant = EmptyVariant(VT_BYREF), .integer = PointerNumber(holder.get())};
  cell.variant.byref = new CComObjectAg{std::move(holder)};
  cell.flags = ORN_COMOBJ | ORN_INT;
  value.Adopt(cell);
}

bool MakeObject(BDS& bds, ComPtr<IDispatch> dispatch, Value& value, const CLSID& classId) {
  auto holder = std::make_shared<DispatchHolder>();
  holder->dispatch = std::move(dispatch);
  holder->classId = classId;
  const HRESULT status = ResolveDispatchType(*holder->dispatch.Get(), holder->type);
  if (FAILED(status)) return FailCom(bds, status, "CComObjectAg::MakeObject");
  holder->isDotNet = !holder->type && WrappedClrObject(holder->dispatch.Get());
  SetObject(value, std::move(holder));
  return true;
}

ComPtr<IDispatch> GetDispatchFromVariant(BDS& bds, const VARIANT& variant) {
  const VARIANT plain = Dereferenced(variant);
  if (plain.vt == VT_DISPATCH) return ComPtr<IDispatch>(plain.pdispVal);
  if (plain.vt != VT_UNKNOWN) return {};
  auto wrapper = WrapClrObject(bds, plain);
  return wrapper ? wrapper : ComPtr<IDispatch>::Query(plain.punkVal);
}

ComPtr<IDispatch> DispatchOf(BDS& bds, const ValueCell& value) {
  return IsObjectValue(value) ? ObjectOf(value).holder->dispatch : GetDispatchFromVariant(bds, PlainVariant(value));
}

bool MakeComObject(BDS& bds, Value& value) {
  if (IsObjectValue(value)) return true;
  auto dispatch = DispatchOf(bds, value);
  if (!dispatch) return Fail(bds, Message::NotAnObject);
  const Restorer origin(value.origin);
  return MakeObject(bds, std::move(dispatch), value);
}

bool ObjectToDispatchValue(Value& value) {
  if (!IsObjectValue(value) || !ObjectOf(value).holder->dispatch) return false;
  VARIANT plain = EmptyVariant(VT_DISPATCH);
  plain.pdispVal = ComPtr(ObjectOf(value).holder->dispatch).Detach();
  SetVariant(value, plain);
  return true;
}
