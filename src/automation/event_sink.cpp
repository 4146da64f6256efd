#include "automation/event_sink.h"

#include <ocidl.h>
#include <olectl.h>

#include "automation/com_errors.h"
#include "automation/own_dispatch.h"

namespace {

std::atomic<int> connectedSinks = 0;

ComPtr<ITypeInfo> ClassInLibrary(ITypeInfo* member, const CLSID& classId) {
  ComPtr<ITypeLib> library;
  ComPtr<ITypeInfo> type;
  UINT index = 0;
  if (member && SUCCEEDED(member->GetContainingTypeLib(library.Receive(), &index)) && library) {
    library->GetTypeInfoOfGuid(classId, type.Receive());
  }
  return type;
}

ComPtr<ITypeInfo> GetCoClassTypeInfo(const DispatchHolder& object) {
  ComPtr<ITypeInfo> type;
  if (object.classId != CLSID_NULL) type = ClassInLibrary(object.type.Get(), object.classId);
  if (type) return type;
  if (const auto provider = ComPtr<IProvideClassInfo>::Query(object.dispatch.Get())) {
    provider->GetClassInfo(type.Receive());
  } else if (const auto persistent = ComPtr<IPersist>::Query(object.dispatch.Get())) {
    if (CLSID classId{}; SUCCEEDED(persistent->GetClassID(&classId))) type = ClassInLibrary(object.type.Get(), classId);
  }
  return type;
}

ComPtr<ITypeInfo> DefaultSourceInterface(const DispatchHolder& object) {
  constexpr int kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
  const auto coclass = GetCoClassTypeInfo(object);
  TypeAttributes attributes(coclass.Get());
  ComPtr<ITypeInfo> source;
  if (!coclass || FAILED(coclass->GetTypeAttr(attributes.Receive()))) return source;
  for (UINT i = 0; i < attributes->cImplTypes; ++i) {
    int flags = 0;
    if (FAILED(coclass->GetImplTypeFlags(i, &flags)) || (flags & kDefaultSource) != kDefaultSource) continue;
    GetImplementedType(*coclass.Get(), i, source);
    break;
  }
  return source;
}

}  // namespace

// The source may keep it after the instance has ended, so it knows the instance only by its handle.
class CComSink final : public OwnDispatch {
 public:
  struct Subscription {
    Signature event;
    std::unique_ptr<CEventHandler> handler;
  };

  CComSink(HGLOBAL engine, ComPtr<IDispatch> object, ComPtr<ITypeInfo> source, const TYPEATTR& attributes)
      : OwnDispatch(attributes.guid),
        engine_(engine),
        object_(std::move(object)),
        source_(std::move(source)),
        isLateBound_(attributes.typekind != TKIND_INTERFACE || (attributes.wTypeFlags & TYPEFLAG_FDUAL)) {}

  STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT*) override {
    if (reserved != IID_NULL) return E_INVALIDARG;
    if (result) VariantInit(result);
    if (exception) *exception = {};
    const auto found = subscriptions.find(id);
    if (!(flags & DISPATCH_METHOD) || found == subscriptions.end() || busy_.exchange(true)) {
      return DISP_E_MEMBERNOTFOUND;
    }

    // The handler may remove itself, or drop its object.
    const ComPtr<CComSink> self(this);
    const std::shared_ptr<Subscription> subscription = found->second;
    const DISPPARAMS none{};
    Variant unwanted;
    const Event event{subscription->event, parameters ? *parameters : none, result ? *result : unwanted};
    const bool handled = Deliver(*subscription->handler, event, exception);
    busy_ = false;
    return handled ? S_OK : exception && FAILED(exception->scode) ? DISP_E_EXCEPTION : DISP_E_MEMBERNOTFOUND;
  }

  std::optional<Signature> FindEvent(BDS& bds, const std::wstring& name, const char* operation) {
    Signature event;
    const HRESULT status = FindEventMember(*source_.Get(), name, event);
    if (status == DISP_E_MEMBERNOTFOUND) return Fail(bds, Message::ComEventNotFound);
    if (FAILED(status)) return FailCom(bds, status, operation);
    return event;
  }

  HRESULT Connect() {
    if (point_) return S_OK;
    // The source would call slots that this object does not have.
    if (!isLateBound_) return CONNECT_E_CANNOTCONNECT;
    const auto container = ComPtr<IConnectionPointContainer>::Query(object_.Get());
    ComPtr<IConnectionPoint> point;
    HRESULT status = container ? Filled(container->FindConnectionPoint(alias_, point.Receive()), point) : E_NOINTERFACE;
    if (SUCCEEDED(status)) status = point->Advise(this, &cookie_);
    if (FAILED(status)) return status;
    point_ = std::move(point);
    ++connectedSinks;
    return S_OK;
  }

  void Disconnect() {
    if (const auto point = std::move(point_)) {
      --connectedSinks;
      point->Unadvise(cookie_);
    }
  }

  void Close() {
    subscriptions.clear();
    Disconnect();
    object_.Reset();
  }

  std::unordered_map<DISPID, std::shared_ptr<Subscription>> subscriptions;

 private:
  // A handler's error stays in the error word for the interrupted script, unless that is ending already.
  bool Deliver(CEventHandler& handler, const Event& event, EXCEPINFO* exception) {
    const EngineAccess bds(engine_);
    if (!bds.HasVariables()) return false;
    const Message pending = std::exchange(bds->error, Message::None);
    const bool handled = CatchOutOfMemory(*bds, [&] { return handler.Invoke(*bds, event); });
    if (!handled) CatchOutOfMemory(*bds, [&] { FillExcepInfo(*bds, exception, E_FAIL); });
    if (handled || IsControlCode(pending)) bds->error = pending;
    return handled;
  }

  const HGLOBAL engine_;
  ComPtr<IDispatch> object_;
  const ComPtr<ITypeInfo> source_;
  const bool isLateBound_;
  ComPtr<IConnectionPoint> point_;  // while connected
  DWORD cookie_ = 0;
  std::atomic<bool> busy_ = false;  // an event that arrives during another is refused
};

VARIANT* Event::Argument(size_t index) const {
  const size_t count = parameters.rgvarg ? parameters.cArgs : 0;
  const size_t named = parameters.rgdispidNamedArgs ? std::min<size_t>(parameters.cNamedArgs, count) : 0;
  for (size_t slot = 0; slot < named; ++slot) {
    if (std::cmp_equal(parameters.rgdispidNamedArgs[slot], index)) return &parameters.rgvarg[slot];
  }
  return index < count - named ? &parameters.rgvarg[count - 1 - index] : nullptr;
}

VARIANT* Event::OutArgument(size_t index) const {
  VARIANT* argument = Argument(index);
  const bool isWritable = argument && IsByRef(*argument) && argument->byref && VarTypeSize(WithoutByRef(argument->vt));
  return isWritable && signature.At(index).IsOut() ? argument : nullptr;
}

bool SetOutParameter(BDS& bds, const VARIANT& value, VARIANT& argument) {
  const VARTYPE type = WithoutByRef(argument.vt);
  Variant copy;
  const HRESULT status = CopyDereferenced(value, copy);
  if (FAILED(status)) return FailCom(bds, status, "CEventHandler::SetOutParameter");
  if (type != VT_VARIANT && copy.vt != type) return Fail(bds, Message::ComTypeMismatch);
  ExchangeData(copy, type, argument.byref);
  return true;
}

std::shared_ptr<EventConnection> EventConnection::Of(BDS& bds, Value& object) {
  if (ObjectOf(object).events) return ObjectOf(object).events;
  const DispatchHolder& holder = *ObjectOf(object).holder;
  const auto source = DefaultSourceInterface(holder);
  TypeAttributes attributes(source.Get());
  if (!source || FAILED(source->GetTypeAttr(attributes.Receive()))) {
    Fail(bds, Message::ComNoEvents);
    return nullptr;
  }
  auto sink = ComPtr<CComSink>::Adopt(new CComSink(bds.host.engine, holder.dispatch, source, *attributes));
  return OwnObjectOf(object).events = std::make_shared<EventConnection>(std::move(sink));
}

EventConnection::EventConnection(ComPtr<CComSink> sink) : sink_(std::move(sink)) {}
EventConnection::~EventConnection() { sink_->Close(); }

std::optional<Signature> EventConnection::FindEvent(BDS& bds, const std::wstring& name) {
  return sink_->FindEvent(bds, name, "CComSink::AddEvent");
}

bool EventConnection::AddEvent(BDS& bds, Signature event, std::unique_ptr<CEventHandler> handler) {
  auto subscription = std::make_shared<CComSink::Subscription>(std::move(event), std::move(handler));
  sink_->subscriptions[subscription->event.id] = subscription;
  const HRESULT status = sink_->Connect();
  if (SUCCEEDED(status)) return true;
  sink_->subscriptions.clear();
  return FailCom(bds, status, "CComSink::AddEvent");
}

bool EventConnection::RemoveEvent(BDS& bds, const std::wstring& name) {
  const auto event = sink_->FindEvent(bds, name, "CComSink::RemoveEvent");
  if (!event || sink_->subscriptions.erase(event->id) == 0) return FailUnlessFailed(bds, Message::ComEventNotFound);
  if (sink_->subscriptions.empty()) sink_->Disconnect();
  return true;
}

bool AnyEventsConnected() { return connectedSinks > 0; }
