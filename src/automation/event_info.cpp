#include "automation/event_info.h"

#include "automation/event_sink.h"
#include "automation/own_dispatch.h"
#include "core/language/functions.h"

namespace {

// Leaves `to` as it was when the value cannot be had in that type.
HRESULT Replace(Variant& to, const VARIANT& from, VARTYPE type) {
  Variant copy;
  HRESULT status = CopyDereferenced(from, copy);
  if (SUCCEEDED(status) && type != VT_VARIANT && type != copy.vt) status = VariantChangeType(&copy, &copy, 0, type);
  if (SUCCEEDED(status)) std::swap<VARIANT>(to, copy);
  return status;
}

class CEventParameter final : public CPrivDisp {
 public:
  CEventParameter() : CPrivDisp(kMembers) {}

  // Null for an argument that the event leaves out.
  void Load(const VARIANT* argument) {
    type_ = argument ? WithoutByRef(argument->vt) : VARTYPE{VT_VARIANT};
    Replace(value_, argument ? *argument : OmittedArgument(), type_);
  }
  const VARIANT& Current() const { return value_; }

 private:
  static constexpr Member kMembers[] = {{L"value", DISPID_VALUE, DISPATCH_PROPERTYPUT, 1},
                                        {L"value", DISPID_VALUE, DISPATCH_PROPERTYGET, 0}};

  HRESULT CallMember(const Member& member, const VARIANT* arguments, VARIANT& result) override {
    if (member.kinds == DISPATCH_PROPERTYPUT) return Replace(value_, *arguments, type_);
    if (const HRESULT status = CopyDereferenced(value_, result); FAILED(status))
      result = VariantView(VT_ERROR, &status);
    return S_OK;
  }

  Variant value_;
  VARTYPE type_ = VT_VARIANT;
};

class CEventInfo final : public CPrivDisp {
 public:
  CEventInfo(std::wstring name, int identifier)
      : CPrivDisp(kMembers), name_(std::move(name)), identifier_(identifier) {}

  void Load(const Event& event) {
    parameters_.resize(event.parameters.cArgs);
    for (size_t i = 0; i < parameters_.size(); ++i) {
      if (!parameters_[i]) parameters_[i] = ComPtr<CEventParameter>::Adopt(new CEventParameter);
      parameters_[i]->Load(event.Argument(i));
    }
    VariantClear(&returned_);
  }

  bool Answer(BDS& bds, const Event& event) {
    for (size_t i = 0; i < parameters_.size(); ++i) {
      VARIANT* argument = event.OutArgument(i);
      if (argument && !SetOutParameter(bds, parameters_[i]->Current(), *argument)) return false;
    }
    if (returned_.vt != VT_EMPTY) event.result = returned_.Release();
    return true;
  }

 private:
  enum MemberId { kIdentifier, kEventName, kCount, kParameters, kReturn };
  static constexpr Member kMembers[] = {{L"identifier", kIdentifier, DISPATCH_PROPERTYGET, 0},
                                        {L"eventname", kEventName, DISPATCH_PROPERTYGET, 0},
                                        {L"count", kCount, DISPATCH_PROPERTYGET, 0},
                                        {L"parameters", kParameters, DISPATCH_PROPERTYGET, 1},
                                        {L"return", kReturn, DISPATCH_PROPERTYPUT, 1}};

  HRESULT CallMember(const Member& member, const VARIANT* arguments, VARIANT& result) override {
    if (member.id == kParameters) return GetParameter(*arguments, result);
    if (member.id == kReturn) return Replace(returned_, *arguments, VT_VARIANT);
    if (member.id == kEventName) {
      result.bstrVal = MakeBstr(name_).Release();
      result.vt = VT_BSTR;
    } else {
      result.lVal = member.id == kCount ? static_cast<int>(parameters_.size()) : identifier_;
      result.vt = VT_I4;
    }
    return S_OK;
  }

  HRESULT GetParameter(const VARIANT& item, VARIANT& result) {
    Variant number;
    if (const HRESULT status = Replace(number, item, VT_I4); FAILED(status)) return status;
    if (number.lVal < 1 || std::cmp_greater(number.lVal, parameters_.size())) return E_INVALIDARG;
    result.pdispVal = ComPtr(parameters_[number.lVal - 1]).Detach();
    result.vt = VT_DISPATCH;
    return S_OK;
  }

  const std::wstring name_;
  const int identifier_;
  std::vector<ComPtr<CEventParameter>> parameters_;
  Variant returned_;
};

class DialogHandler final : public CEventHandler {
 public:
  DialogHandler(const std::wstring& eventName, int identifier, DialogProcedureCall procedure)
      : info_(ComPtr<CEventInfo>::Adopt(new CEventInfo(eventName, identifier))), procedure_(std::move(procedure)) {}

  bool Invoke(BDS& bds, const Event& event) override {
    info_->Load(event);
    Value object(bds);
    if (!MakeObject(bds, ComPtr<IDispatch>(info_.Get()), object)) return false;
    const bool ran = procedure_(bds, std::move(object));
    if (bds.Failed()) return false;
    event.result = OmittedArgument();
    return !ran || info_->Answer(bds, event);
  }

 private:
  const ComPtr<CEventInfo> info_;
  const DialogProcedureCall procedure_;
};

}  // namespace

bool AddDialogEvent(BDS& bds, Value& object, const std::wstring& eventName, std::string_view procedureName,
                    int identifier, DialogProcedureCall procedure) {
  const auto events = EventConnection::Of(bds, object);
  auto event = events ? events->FindEvent(bds, eventName) : std::nullopt;
  if (!event) return false;
  if (!FindUdf(bds, procedureName)) return Fail(bds, Message::UdfNotFound);
  return events->AddEvent(bds, std::move(*event),
                          std::make_unique<DialogHandler>(eventName, identifier, std::move(procedure)));
}
