#pragma once

#include <windows.h>

#include <unknwn.h>

#include <utility>

// Holds one reference to a COM interface.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Adds a reference of its own.
  explicit ComPtr(Interface* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over the caller's reference.
  static ComPtr Adopt(Interface* object) {
    ComPtr owner;
    owner.object_ = object;
    return owner;
  }

  // Null when the object is null or lacks the interface.
  static ComPtr Query(IUnknown* object) {
    ComPtr found;
    if (object && FAILED(object->QueryInterface(__uuidof(Interface), found.ReceiveVoid()))) found.Detach();
    return found;
  }

  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  Interface* Detach() { return std::exchange(object_, nullptr); }

  void Reset() {
    if (Interface* old = Detach()) old->Release();
  }

  // The address for a call to store a new reference in.
  Interface** Receive() {
    Reset();
    return &object_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

 private:
  Interface* object_ = nullptr;
};
