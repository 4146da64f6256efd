#include "automation/variants.h"

#include <cstring>
#include <new>

namespace {

// Well below the limit of a lock count, because reading an element locks the array too.
constexpr ULONG kMaxArraySharers = 0x7FFF;
// A server's references may form a circle.
constexpr int kMaxReferenceDepth = 8;

SAFEARRAY* ArrayIn(const VARIANT& plain) { return (plain.vt & VT_ARRAY) && !IsByRef(plain) ? plain.parray : nullptr; }

}  // namespace

VARIANT OmittedArgument() {
  VARIANT marker = EmptyVariant(VT_ERROR);
  marker.scode = DISP_E_PARAMNOTFOUND;
  return marker;
}

bool IsOmittedArgument(const VARIANT& variant) {
  return variant.vt == VT_ERROR && variant.scode == DISP_E_PARAMNOTFOUND;
}

size_t VarTypeSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return 8;
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return type & VT_ARRAY ? sizeof(SAFEARRAY*) : 0;
  }
}

void* VariantDataPointer(VARIANT& variant, VARTYPE type) {
  return type == VT_VARIANT || type == VT_DECIMAL ? static_cast<void*>(&variant) : &variant.llVal;
}

VARIANT VariantView(VARTYPE type, const void* data) {
  VARIANT view{};
  std::memcpy(VariantDataPointer(view, type), data, VarTypeSize(type));
  if (type != VT_VARIANT) view.vt = type;
  return view;
}

void ExchangeData(VARIANT& variant, VARTYPE type, void* data) {
  const VARIANT old = VariantView(type, data);
  std::memcpy(data, VariantDataPointer(variant, type), VarTypeSize(type));
  variant = old;
}

VARIANT Dereferenced(const VARIANT& variant) {
  VARIANT view = variant;
  for (int depth = 0; IsByRef(view) && VarTypeSize(WithoutByRef(view.vt)) != 0; ++depth) {
    if (!view.byref || depth == kMaxReferenceDepth) return {};
    view = VariantView(WithoutByRef(view.vt), view.byref);
  }
  return view;
}

HRESULT CopyDereferenced(const VARIANT& from, VARIANT& to) {
  if (IsByRef(from) && !from.byref) return E_INVALIDARG;
  VARIANT plain = Dereferenced(from);
  if (plain.vt == VT_VARIANT) return DISP_E_BADVARTYPE;
  VARIANT copy{};
  const HRESULT status = IsByRef(plain) ? VariantCopyInd(&copy, &plain) : VariantCopy(&copy, &plain);
  if (SUCCEEDED(status)) to = copy;
  return status;
}

UniqueBstr MakeBstr(std::wstring_view text) {
  UniqueBstr made(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  if (!made) throw std::bad_alloc();
  return made;
}

bool MakeByRef(VARIANT& variant, VARTYPE type) {
  const VARTYPE target = WithoutByRef(type);
  if ((target != variant.vt && target != VT_VARIANT) || VarTypeSize(target) == 0) return false;
  void* block = CoTaskMemAlloc(sizeof(VARIANT));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, VariantDataPointer(variant, target), VarTypeSize(target));
  variant = EmptyVariant(target | VT_BYREF);
  variant.byref = block;
  return true;
}

void VariantUnByRef(VARIANT& variant) {
  if (!IsByRef(variant)) return;
  const UniqueTaskMemory<void> block(variant.byref);
  variant = Dereferenced(variant);
}

HRESULT CopyVariantValue(const VARIANT& from, VARIANT& to) {
  VARIANT plain = Dereferenced(from);
  SAFEARRAY* array = ArrayIn(plain);
  VARIANT copy{};
  const Finally releaseOnFailure([&copy] { ReleaseVariant(copy); });
  if (array && array->cLocks < kMaxArraySharers && SUCCEEDED(SafeArrayLock(array))) {
    copy = plain;
  } else if (const HRESULT status = CopyDereferenced(plain, copy); FAILED(status)) {
    return status;
  }
  if (IsByRef(from)) MakeByRef(copy, from.vt);
  to = std::exchange(copy, {});
  return S_OK;
}

void ReleaseVariant(VARIANT& variant) {
  VARIANT old = std::exchange(variant, {});
  VariantUnByRef(old);
  if (SAFEARRAY* array = ArrayIn(old); array && array->cLocks > 0) {
    SafeArrayUnlock(array);
  } else if (old.vt != VT_EMPTY) {
    VariantClear(&old);
  }
}

HRESULT UnshareArray(VARIANT& variant) {
  SAFEARRAY* shared = ArrayIn(Dereferenced(variant));
  if (!shared || shared->cLocks == 0) return S_OK;
  SAFEARRAY* own = nullptr;
  if (const HRESULT status = SafeArrayCopy(shared, &own); FAILED(status)) return status;
  VARIANT& holder = variant.vt == (VT_BYREF | VT_VARIANT) ? *variant.pvarVal : variant;
  (IsByRef(holder) ? *holder.pparray : holder.parray) = own;
  return SafeArrayUnlock(shared);
}
