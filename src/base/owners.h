// Owners of system resources. Their clean-up leaves the thread's last error as it was.
#pragma once

#include <windows.h>

#include <utility>

class LastErrorKeeper {
 public:
  LastErrorKeeper() = default;
  LastErrorKeeper(const LastErrorKeeper&) = delete;
  ~LastErrorKeeper() { SetLastError(code_); }

 private:
  DWORD code_ = GetLastError();
};

// Owns a handle or pointer that `Close` releases. Null and INVALID_HANDLE_VALUE both mean none.
template <class T, auto Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T value) : value_(IsInvalid(value) ? T{} : value) {}
  Owned(Owned&& other) noexcept : value_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~Owned() { Reset(); }

  T Get() const { return value_; }
  explicit operator bool() const { return value_ != T{}; }
  T Release() { return std::exchange(value_, T{}); }

  void Reset(T value = T{}) {
    if (const T old = std::exchange(value_, IsInvalid(value) ? T{} : value)) {
      const LastErrorKeeper keeper;
      Close(old);
    }
  }

  // The address for a system call to store a new value in.
  T* Receive() {
    Reset();
    return &value_;
  }

 private:
  static bool IsInvalid(T value) { return reinterpret_cast<intptr_t>(value) == -1; }

  T value_{};
};

using UniqueHandle = Owned<HANDLE, CloseHandle>;
using UniqueFind = Owned<HANDLE, FindClose>;
using UniqueKey = Owned<HKEY, RegCloseKey>;
using UniqueModule = Owned<HMODULE, FreeLibrary>;
using UniqueGlobal = Owned<HGLOBAL, GlobalFree>;
using UniqueWindow = Owned<HWND, DestroyWindow>;
using UniqueMenu = Owned<HMENU, DestroyMenu>;
using UniqueBstr = Owned<BSTR, SysFreeString>;
template <class T>
using UniqueGdi = Owned<T, DeleteObject>;
template <class T>
using UniqueLocal = Owned<T*, LocalFree>;
template <class T>
using UniqueTaskMemory = Owned<T*, CoTaskMemFree>;

// Keeps a moveable memory block locked. False when the block cannot be locked.
template <class T>
class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block) : data_(static_cast<T*>(GlobalLock(block))), lock_(data_ ? block : nullptr) {}

  T* Get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_;
  Owned<HGLOBAL, GlobalUnlock> lock_;
};

// Gives a variable its present value back at the end of the scope.
template <class T>
class [[nodiscard]] Restorer {
 public:
  explicit Restorer(T& variable) : variable_(variable), saved_(variable) {}
  template <class U>
  Restorer(T& variable, U&& meanwhile)
      : variable_(variable), saved_(std::exchange(variable, std::forward<U>(meanwhile))) {}
  Restorer(const Restorer&) = delete;
  ~Restorer() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

// Runs an action at the end of the scope.
template <class Action>
class [[nodiscard]] Finally {
 public:
  explicit Finally(Action action) : action_(std::move(action)) {}
  Finally(const Finally&) = delete;
  ~Finally() { action_(); }

 private:
  Action action_;
};

// An export of a library as a typed function pointer; null when the library or the export is missing.
template <class Function>
Function* FindExport(HMODULE library, const char* name) {
  return library ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}
