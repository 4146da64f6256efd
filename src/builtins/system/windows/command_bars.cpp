#include "builtins/system/windows/command_bars.h"

#include "base/com_apartment.h"
#include "base/com_ptr.h"
#include "base/item_list.h"
#include "base/owners.h"

namespace {

using Object = ComPtr<IDispatch>;

constexpr size_t kMaxCaptionLength = 200;

bool Invoke(const Object& object, std::wstring name, WORD kind, VARIANT* argument, VARIANT* result) {
  wchar_t* names = name.data();
  DISPID member;
  DISPPARAMS arguments{.rgvarg = argument, .cArgs = argument ? 1u : 0u};
  return object && SUCCEEDED(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &member)) &&
         SUCCEEDED(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &arguments, result, nullptr, nullptr));
}

// Null when the object is null, lacks the property, or has something else than an object in it.
Object Property(const Object& object, const wchar_t* name, VARIANT* argument = nullptr) {
  VARIANT value{};
  const Finally clear([&] { VariantClear(&value); });
  const bool isObject = Invoke(object, name, DISPATCH_PROPERTYGET, argument, &value) && value.vt == VT_DISPATCH;
  return isObject ? Object(value.pdispVal) : Object();
}

Object GetCommandBarControl(const Object& bar, std::wstring_view caption) {
  const UniqueBstr text(SysAllocStringLen(caption.data(), static_cast<UINT>(caption.size())));
  VARIANT argument{};
  argument.vt = VT_BSTR;
  argument.bstrVal = text.Get();
  return Property(Property(bar, L"Controls"), L"Item", &argument);
}

Object RunningApplication(CText<wchar_t> progId) {
  CLSID type;
  ComPtr<IUnknown> running;
  if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &type))) GetActiveObject(type, nullptr, running.Receive());
  return Object::Query(running.Get());
}

}  // namespace

bool ExecuteCommandBarPath(CText<wchar_t> application, std::wstring_view path) {
  if (application.empty() || path.empty()) return false;
  const ComApartment apartment;
  if (!apartment) return false;

  Object control = Property(Property(RunningApplication(application), L"CommandBars"), L"ActiveMenuBar");
  bool descend = false;
  for (const std::wstring_view caption : SplitItems(path, L"|")) {
    const Object popup = std::exchange(descend, true) ? Property(control, L"CommandBar") : Object();
    control = GetCommandBarControl(popup ? popup : control, Truncated(Trim(caption), kMaxCaptionLength));
  }
  return Invoke(control, L"Execute", DISPATCH_METHOD, nullptr, nullptr);
}
