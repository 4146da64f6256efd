// The hosting and reflection interfaces of the .NET Framework, for which the toolchain has no headers. Only the methods
// that the engine calls are here, each with the number of its slot. "Not found" is a success with a null pointer.
#pragma once

#include <windows.h>

struct ClrInterface : IUnknown {
 protected:
  template <size_t Slot, class... Arguments>
  HRESULT CallSlot(Arguments... arguments) {
    using Method = HRESULT(STDMETHODCALLTYPE*)(void*, Arguments...);
    return (*reinterpret_cast<Method**>(this))[Slot](this, arguments...);
  }

  // No binder, culture, evidence, parameter modifiers or activation attributes.
  static constexpr void* kNone = nullptr;
};

enum BindingFlags : int {
  kBindInstance = 0x4,
  kBindStatic = 0x8,
  kBindPublic = 0x10,
  kBindNonPublic = 0x20,
  kBindFlattenHierarchy = 0x40,
  kBindInvokeMethod = 0x100,
  kBindCreateInstance = 0x200,
  kBindGetField = 0x400,
  kBindSetField = 0x800,
  kBindGetProperty = 0x1000,
  kBindSetProperty = 0x2000,
  kBindAnyInstanceMember = kBindInstance | kBindPublic | kBindNonPublic,
  kBindAnyMember = kBindAnyInstanceMember | kBindStatic | kBindFlattenHierarchy,
  kBindConstruction = kBindAnyInstanceMember | kBindFlattenHierarchy | kBindCreateInstance,
};

enum class MemberType : int { Field = 4, Method = 8, Property = 16 };

struct ClrType;

struct ClrMetaHost : ClrInterface {
  HRESULT EnumerateInstalledRuntimes(IEnumUnknown** runtimes) { return CallSlot<5>(runtimes); }
};

struct ClrRuntimeInfo : ClrInterface {
  HRESULT GetVersionString(wchar_t* buffer, DWORD* length) { return CallSlot<3>(buffer, length); }
};

struct ClrRuntimeHost : ClrInterface {
  HRESULT Start() { return CallSlot<10>(); }
  HRESULT CreateDomainEx(const wchar_t* name, IUnknown* setup, IUnknown** domain) {
    return CallSlot<17>(name, setup, kNone, domain);
  }
  HRESULT CreateDomainSetup(IUnknown** setup) { return CallSlot<18>(setup); }
  HRESULT UnloadDomain(IUnknown* domain) { return CallSlot<20>(domain); }
};

struct ClrDomainSetup : ClrInterface {
  HRESULT PutApplicationBase(BSTR folder) { return CallSlot<4>(folder); }
};

struct ClrAssembly : ClrInterface {
  HRESULT GetType(BSTR name, ClrType** type) { return CallSlot<17>(name, type); }
  HRESULT CreateInstance(BSTR name, SAFEARRAY* arguments, VARIANT* instance) {
    constexpr VARIANT_BOOL kIgnoreCase = VARIANT_TRUE;
    return CallSlot<43>(name, kIgnoreCase, kBindConstruction, kNone, arguments, kNone, kNone, instance);
  }
};

struct ClrAppDomain : ClrInterface {
  HRESULT Load(BSTR name, ClrAssembly** assembly) { return CallSlot<44>(name, assembly); }
  HRESULT GetAssemblies(SAFEARRAY** assemblies) { return CallSlot<57>(assemblies); }
};

struct ClrMemberInfo : ClrInterface {
  HRESULT GetMemberType(MemberType* type) { return CallSlot<11>(type); }
};

struct ClrMethodInfo : ClrInterface {
  HRESULT Invoke(const VARIANT& target, BindingFlags flags, SAFEARRAY* arguments, VARIANT* result) {
    return CallSlot<23>(target, flags, kNone, arguments, kNone, result);
  }
  HRESULT GetReturnType(ClrType** type) { return CallSlot<38>(type); }
};

struct ClrConstructorInfo : ClrInterface {
  HRESULT Invoke(SAFEARRAY* arguments, VARIANT* instance) {
    return CallSlot<38>(kBindConstruction, kNone, arguments, kNone, instance);
  }
};

struct ClrPropertyInfo : ClrInterface {
  HRESULT GetPropertyType(ClrType** type) { return CallSlot<18>(type); }
  HRESULT GetSetMethod(ClrMethodInfo** setter) {
    constexpr VARIANT_BOOL kNonPublicToo = VARIANT_TRUE;
    return CallSlot<25>(kNonPublicToo, setter);
  }
};

struct ClrType : ClrInterface {
  HRESULT GetMethod(BSTR name, SAFEARRAY* types, ClrMethodInfo** method) {
    return CallSlot<44>(name, kBindAnyMember, kNone, types, kNone, method);
  }
  HRESULT GetProperty(BSTR name, ClrPropertyInfo** property) { return CallSlot<49>(name, kBindAnyMember, property); }
  HRESULT GetProperty(BSTR name, ClrType* returnType, SAFEARRAY* types, ClrPropertyInfo** property) {
    return CallSlot<50>(name, kBindAnyMember, kNone, returnType, types, kNone, property);
  }
  HRESULT GetMember(BSTR name, SAFEARRAY** members) { return CallSlot<52>(name, kBindAnyMember, members); }
  HRESULT InvokeMember(BSTR name, BindingFlags flags, const VARIANT& target, SAFEARRAY* arguments, VARIANT* result) {
    return CallSlot<57>(name, flags, kNone, target, arguments, result);
  }
  HRESULT GetConstructor(BindingFlags flags, SAFEARRAY* types, ClrConstructorInfo** constructor) {
    return CallSlot<59>(flags, kNone, types, kNone, constructor);
  }
  HRESULT GetConstructors(SAFEARRAY** constructors) { return CallSlot<61>(constructors); }
  HRESULT IsClass(VARIANT_BOOL* answer) { return CallSlot<94>(answer); }
  HRESULT IsValueType(VARIANT_BOOL* answer) { return CallSlot<96>(answer); }
  HRESULT IsAbstract(VARIANT_BOOL* answer) { return CallSlot<97>(answer); }
};

struct ClrObject : ClrInterface {
  HRESULT GetType(ClrType** type) { return CallSlot<10>(type); }
};

struct ClrException : ClrInterface {
  HRESULT GetMessageText(BSTR* message) { return CallSlot<11>(message); }
  HRESULT GetSource(BSTR* source) { return CallSlot<16>(source); }
  HRESULT GetInnerException(ClrException** inner) { return CallSlot<19>(inner); }
};

struct ClrEnumerable : ClrInterface {
  HRESULT GetEnumerator(IEnumVARIANT** enumerator) { return CallSlot<7>(enumerator); }
};

constexpr CLSID kMetaHostClass = {0x9280188d, 0x0e8e, 0x4867, {0xb3, 0x0c, 0x7f, 0xa8, 0x38, 0x84, 0xe8, 0xde}};
constexpr CLSID kRuntimeHostClass = {0xcb2f6723, 0xab3a, 0x11d2, {0x9c, 0x40, 0x00, 0xc0, 0x4f, 0xa3, 0x0a, 0x3e}};

__CRT_UUID_DECL(ClrMetaHost, 0xd332db9e, 0xb9b3, 0x4125, 0x82, 0x07, 0xa1, 0x48, 0x84, 0xf5, 0x32, 0x16)
__CRT_UUID_DECL(ClrRuntimeInfo, 0xbd39d1d2, 0xba2f, 0x486a, 0x89, 0xb0, 0xb4, 0xb0, 0xcb, 0x46, 0x68, 0x91)
__CRT_UUID_DECL(ClrRuntimeHost, 0xcb2f6722, 0xab3a, 0x11d2, 0x9c, 0x40, 0x00, 0xc0, 0x4f, 0xa3, 0x0a, 0x3e)
__CRT_UUID_DECL(ClrDomainSetup, 0x27fff232, 0xa7a8, 0x40dd, 0x8d, 0x4a, 0x73, 0x4a, 0xd5, 0x9f, 0xcd, 0x41)
__CRT_UUID_DECL(ClrAppDomain, 0x05f696dc, 0x2b29, 0x3663, 0xad, 0x8b, 0xc4, 0x38, 0x9c, 0xf2, 0xa7, 0x13)
__CRT_UUID_DECL(ClrAssembly, 0x17156360, 0x2f1a, 0x384a, 0xbc, 0x52, 0xfd, 0xe9, 0x3c, 0x21, 0x5c, 0x5b)
__CRT_UUID_DECL(ClrType, 0xbca8b44d, 0xaad6, 0x3a86, 0x8a, 0xb7, 0x03, 0x34, 0x9f, 0x4f, 0x2d, 0xa2)
__CRT_UUID_DECL(ClrMemberInfo, 0xf7102fa9, 0xcabb, 0x3a74, 0xa6, 0xda, 0xb4, 0x56, 0x7e, 0xf1, 0xb0, 0x79)
__CRT_UUID_DECL(ClrObject, 0x65074f7f, 0x63c0, 0x304e, 0xaf, 0x0a, 0xd5, 0x17, 0x41, 0xcb, 0x4a, 0x8d)
__CRT_UUID_DECL(ClrException, 0xb36b5c63, 0x42ef, 0x38bc, 0xa0, 0x7e, 0x0b, 0x34, 0xc9, 0x8f, 0x16, 0x4a)
__CRT_UUID_DECL(ClrEnumerable, 0x496b0abe, 0xcdee, 0x11d3, 0x88, 0xe8, 0x00, 0x90, 0x27, 0x54, 0xc4, 0x3a)
