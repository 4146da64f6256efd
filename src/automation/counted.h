#pragma once

#include <windows.h>

#include <atomic>

// The IUnknown of an object of the engine's own, whose count starts at 1. `Bases` are those that its interface derives
// from. The virtual destructor comes behind COM's slots.
template <class Interface, class... Bases>
class Counted : public Interface {
 public:
  Counted(const Counted&) = delete;

  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    const bool known =
        id == IID_IUnknown || id == __uuidof(Interface) || (... || (id == __uuidof(Bases))) || id == alias_;
    *object = known ? this : nullptr;
    if (!known) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }

  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // `alias` is a further name under which the object gives its interface.
  explicit Counted(const IID& alias = IID_IUnknown) : alias_(alias) {}
  virtual ~Counted() = default;

  const IID alias_;

 private:
  std::atomic<ULONG> references_ = 1;
};
