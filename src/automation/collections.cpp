// Walking the members of a collection object and the elements of a safe array.
#include "automation/collections.h"

#include "automation/com_errors.h"
#include "automation/objects.h"
#include "automation/safe_arrays.h"
#include "automation/variant_values.h"
#include "core/language/call.h"
#include "core/values/variables.h"

namespace {

// Null, with the error word set, for anything but a collection.
ComPtr<IEnumVARIANT> GetEnumerator(BDS& bds, IDispatch* collection) {
  DISPPARAMS none{};
  Variant answer;
  ComPtr<IEnumVARIANT> enumerator;
  if (collection &&
      SUCCEEDED(collection->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                   DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &answer, nullptr, nullptr))) {
    if (IsInterfaceType(answer.vt)) enumerator = ComPtr<IEnumVARIANT>::Query(answer.punkVal);
  }
  if (!enumerator) FailUnlessFailed(bds, Message::NotEnumerable);
  return enumerator;
}

// Many enumerators cannot go back. What they say about that must not be taken for the reason of a later failure.
void Rewind(IEnumVARIANT& enumerator) {
  if (FAILED(enumerator.Reset())) SetErrorInfo(0, nullptr);
}

// Both are false at the end, from where the walk starts again, and with the error word set.
bool NextMember(BDS& bds, IEnumVARIANT& enumerator, Value& member) {
  Variant answer;
  ULONG fetched = 0;
  const HRESULT status = enumerator.Next(1, &answer, &fetched);
  if (FAILED(status)) return !IsControlCode(bds.error) && FailCom(bds, status, "ComEnumNext");
  if (status == S_OK) return FromVariant(bds, member, std::move(answer));
  Rewind(enumerator);
  return false;
}

bool NextElement(BDS& bds, const ValueCell& array, int& position, Value& element) {
  const int index = std::exchange(position, 0);
  const auto shape = ShapeOf(bds, array);
  if (shape && index > 0 && std::cmp_greater_equal(index, shape->count)) return false;
  if (!shape || !SafeArrayElementGet(bds, array, {{static_cast<uint32_t>(index)}, 1}, element)) {
    return index == 0 && Fail(bds, Message::NotEnumerable);
  }
  position = index + 1;
  return true;
}

// Each loop has its own, so that loops over one collection can be nested and left early.
struct ForEachPosition : Enumeration {
  ComPtr<IUnknown> collection;
  ComPtr<IEnumVARIANT> enumerator;
  int index = 0;
};

// The ObjectCollection functions keep their position in the value: an object's enumerator, or an array's integer.
bool ComEnumNext(BDS& bds, Value& collection, Value& element) {
  if (HoldsSafeArray(collection)) return NextElement(bds, collection, collection.integer, element);
  if (!DispatchOf(bds, collection)) return Fail(bds, Message::NotEnumerable);
  if (!MakeComObject(bds, collection)) return false;
  if (!ObjectOf(collection).enumerator) {
    auto enumerator = GetEnumerator(bds, DispatchOf(bds, collection).Get());
    if (!enumerator) return false;
    OwnObjectOf(collection).enumerator = std::move(enumerator);
  }
  return NextMember(bds, *ObjectOf(collection).enumerator.Get(), element);
}

bool HasEnumerator(const ValueCell& value) { return IsObjectValue(value) && ObjectOf(value).enumerator; }

void StoreToSource(BDS& bds, Value& value) {
  if (ValueCell* source = value.origin ? Resolve(bds, value.origin) : nullptr)
    StoreValue(bds, *source, std::move(value));
}

void ObjectCollectionOpen(Call& call) {
  Value& collection = call.Arg(1);
  Value first(call.bds);
  ComEnumNext(call.bds, collection, first);
  if (call.bds.Failed()) return;
  if (HasEnumerator(collection)) {
    Rewind(*ObjectOf(collection).enumerator.Get());
  } else {
    collection.integer = 0;
  }
  collection.origin = {};
  call.Return(std::move(collection));
}

void ObjectCollectionNext(Call& call) {
  Value& collection = call.Arg(1);
  const bool hadEnumerator = HasEnumerator(collection);
  ComEnumNext(call.bds, collection, call.Result());
  if (HoldsSafeArray(collection) || HasEnumerator(collection) != hadEnumerator) StoreToSource(call.bds, collection);
}

void ObjectCollectionClose(Call& call) {
  Value& collection = call.Arg(1);
  if (HasEnumerator(collection) && MakeEmptyOfType(collection, VT_NULL)) StoreToSource(call.bds, collection);
}

const BuiltinGroup kCollectionBuiltins = {
    {Keyword::ObjectCollectionClose, ObjectCollectionClose},
    {Keyword::ObjectCollectionNext, ObjectCollectionNext},
    {Keyword::ObjectCollectionOpen, ObjectCollectionOpen},
};

}  // namespace

bool ComForEachNext(BDS& bds, const ValueCell& collection, std::unique_ptr<Enumeration>& position, Value& element) {
  if (!position) position = std::make_unique<ForEachPosition>();
  auto& loop = static_cast<ForEachPosition&>(*position);
  if (HoldsSafeArray(collection)) return NextElement(bds, collection, loop.index, element);

  // The loop's body may have put another collection into the variable.
  const auto object = DispatchOf(bds, collection);
  // A bare .NET object gets a new wrapper each time, so it is known by its own interface.
  const VARIANT plain = PlainVariant(collection);
  IUnknown* identity = plain.vt == VT_UNKNOWN ? plain.punkVal : object.Get();
  if (!loop.enumerator || loop.collection.Get() != identity) {
    loop.collection = ComPtr(identity);
    loop.enumerator = GetEnumerator(bds, object.Get());
    if (!loop.enumerator) return false;
    Rewind(*loop.enumerator.Get());
  }
  return NextMember(bds, *loop.enumerator.Get(), element);
}
