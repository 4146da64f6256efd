// The connection through which an object's events reach their handlers.
#pragma once

#include <memory>
#include <optional>

#include "automation/objects.h"

// An event as its source passes it.
struct Event {
  const Signature& signature;
  const DISPPARAMS& parameters;
  VARIANT& result;  // starts empty

  // The argument for the parameter with that index; null when the event has none.
  VARIANT* Argument(size_t index) const;
  // The same, but only when the source expects an answer there.
  VARIANT* OutArgument(size_t index) const;
};

// Stores a copy of a value of the argument's own type behind the reference. False with the error word set.
bool SetOutParameter(BDS& bds, const VARIANT& value, VARIANT& argument);

class CEventHandler {
 public:
  virtual ~CEventHandler() = default;
  // False with the error word set.
  virtual bool Invoke(BDS& bds, const Event& event) = 0;
};

class CComSink;

// Owned by the records of an object; the events stop when the last of them goes. Failures set the error word.
class EventConnection {
 public:
  // That of an object value, which gains one for its default source interface when it has none.
  static std::shared_ptr<EventConnection> Of(BDS& bds, Value& object);

  explicit EventConnection(ComPtr<CComSink> sink);
  EventConnection(const EventConnection&) = delete;
  ~EventConnection();

  std::optional<Signature> FindEvent(BDS& bds, const std::wstring& name);
  // Replaces the handler that the event had.
  bool AddEvent(BDS& bds, Signature event, std::unique_ptr<CEventHandler> handler);
  bool RemoveEvent(BDS& bds, const std::wstring& name);

 private:
  ComPtr<CComSink> sink_;
};

// Whether any object in the process could send an event.
bool AnyEventsConnected();
