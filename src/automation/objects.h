// COM objects in script values. An object value has the flags ORN_COMOBJ and ORN_INT, and a VARIANT of the type
// VT_BYREF alone, which COM never uses, that points to a CComObjectAg.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "automation/type_information.h"
#include "automation/variants.h"
#include "core/bds.h"

class EventConnection;

struct ConstantOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareByLocale(CText<char>(a), CText<char>(b), Case::Ignore) < 0;
  }
};
using ConstantTree = std::map<std::string, Variant, ConstantOrder>;

// What all copies of an object value have in common. It holds either an object or, in a constants object, constants.
struct DispatchHolder {
  ComPtr<IDispatch> dispatch;
  CLSID classId{};         // known only for an object that was made or found by its class
  ComPtr<ITypeInfo> type;  // null for an object without a dispatch type
  bool isDotNet = false;
  ConstantTree constants;

  // The members that have been called and assigned to.
  std::unordered_map<DISPID, Signature> methods;
  std::unordered_map<DISPID, Signature> puts;
};

// Copies of a value share the record until one of them gains an enumerator or event handlers; see OwnObjectOf.
struct CComObjectAg {
  std::shared_ptr<DispatchHolder> holder;
  std::shared_ptr<EventConnection> events;
  ComPtr<IEnumVARIANT> enumerator;  // of ObjectCollectionNext
  int users = 1;
};

inline bool IsObjectValue(const ValueCell& value) { return Is(value, ORN_COMOBJ); }
// These take object values. The second gives the value a record of its own first, so that it may be changed.
inline const CComObjectAg& ObjectOf(const ValueCell& value) { return *static_cast<CComObjectAg*>(value.variant.byref); }
CComObjectAg& OwnObjectOf(ValueCell& value);

// The ownership of the VARIANT in any value with the VARIANT flag. The copy sets the error word when it fails.
void FreeValueVariant(ValueCell& value);
bool CopyValueVariant(BDS& bds, const ValueCell& from, VARIANT& to);

// Scripts see pointers as 32-bit numbers.
inline int PointerNumber(const void* pointer) { return static_cast<int>(reinterpret_cast<uintptr_t>(pointer)); }
// The number of what an object value, or a VARIANT value with an interface, refers to; nothing for other values.
std::optional<int> InterfaceNumber(const ValueCell& value);

void SetObject(Value& value, std::shared_ptr<DispatchHolder> holder);
// Makes `value` an object value; false, with the error word set, when its type information is faulty.
bool MakeObject(BDS& bds, ComPtr<IDispatch> dispatch, Value& value, const CLSID& classId = {});

// The dispatch interface of what the VARIANT holds or refers to, or a wrapper for a .NET object; else null.
ComPtr<IDispatch> GetDispatchFromVariant(BDS& bds, const VARIANT& variant);
// The same for any value.
ComPtr<IDispatch> DispatchOf(BDS& bds, const ValueCell& value);

// Makes an object value of a VARIANT value with a dispatch interface; an object value stays. Fails for all else.
bool MakeComObject(BDS& bds, Value& value);
// Makes an object value a plain VT_DISPATCH value. False, without an error or a change, for a constants object and for
// any other value.
bool ObjectToDispatchValue(Value& value);
