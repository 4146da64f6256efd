// Calls of an object's methods and properties.
#include <dispex.h>

#include "automation/buffer_arguments.h"
#include "automation/com_errors.h"
#include "automation/constants.h"
#include "automation/dotnet/arguments.h"
#include "automation/event_sink.h"
#include "automation/member_syntax.h"
#include "automation/objects.h"
#include "automation/variant_values.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

constexpr WORD kEitherPut = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
constexpr UINT kNoArgument = UINT_MAX;

// For an object whose members come into being when they are named.
HRESULT GetDynamicId(IDispatch& object, std::wstring_view name, DISPID& id) {
  const auto dynamic = ComPtr<IDispatchEx>::Query(&object);
  return dynamic ? dynamic->GetDispID(MakeBstr(name).Get(), fdexNameEnsure | fdexNameCaseInsensitive, &id)
                 : E_NOINTERFACE;
}

HRESULT GetDispIds(const DispatchHolder& object, std::span<wchar_t*> names, DISPID* ids) {
  const auto count = static_cast<UINT>(names.size());
  const HRESULT status = object.dispatch->GetIDsOfNames(IID_NULL, names.data(), count, LOCALE_USER_DEFAULT, ids);
  if (SUCCEEDED(status) || (object.type && SUCCEEDED(object.type->GetIDsOfNames(names.data(), count, ids))))
    return S_OK;
  return count == 1 && SUCCEEDED(GetDynamicId(*object.dispatch.Get(), names[0], *ids)) ? S_OK : status;
}

// The declaration is looked up once for each member of an object.
HRESULT FindSignature(DispatchHolder& object, const std::wstring& name, DISPID id, bool isPut,
                      const Signature*& found) {
  static constinit const Signature kUndeclared;
  found = &kUndeclared;
  if (!object.type) return S_OK;
  auto& cache = isPut ? object.puts : object.methods;
  auto known = cache.find(id);
  if (known == cache.end()) {
    Signature signature;
    ITypeInfo& type = *object.type.Get();
    const HRESULT status = isPut ? PutParamTypes(type, name, signature) : MethodParamTypes(type, name, id, signature);
    if (FAILED(status)) return status;
    known = cache.emplace(id, std::move(signature)).first;
  }
  found = &known->second;
  return S_OK;
}

// A property that can be put in two ways takes the value in whichever type it converts to.
bool ConvertPutValue(BDS& bds, Value& value, const Signature& property) {
  if (property.parameters.empty()) return ToVariantType(bds, value, VT_EMPTY);
  VARTYPE first = property.parameters.back().type;
  VARTYPE second = property.putRefType;
  if ((first & VT_BYREF) && second != VT_EMPTY && !(second & VT_BYREF)) std::swap(first, second);
  if (second == VT_EMPTY || WithoutByRef(first) == WithoutByRef(second)) return ToVariantType(bds, value, first);

  Value spare(bds);
  if (!spare.CopyFrom(value)) return false;
  if (ToVariantType(bds, value, first)) return true;
  bds.ClearError();
  value = std::move(spare);
  return ToVariantType(bds, value, second);
}

WORD PutFlags(VARTYPE type, const Signature& property) {
  const bool isByRef = type & VT_BYREF;
  if (property.parameters.empty()) return isByRef ? kEitherPut : DISPATCH_PROPERTYPUT;
  const std::pair<VARTYPE, WORD> ways[] = {{property.parameters.back().type, property.invokeKind},
                                           {property.putRefType, property.putRefKind}};
  for (const VARTYPE wanted : {type, VARTYPE{VT_VARIANT}}) {
    for (const auto& [declared, kind] : ways) {
      if (declared != wanted || !(kind & kEitherPut)) continue;
      return kind == DISPATCH_PROPERTYPUTREF && !isByRef ? kEitherPut : kind;
    }
  }
  return kEitherPut;
}

// A reference that a server leaves in a VARIANT points to memory of its own, which the value must not free.
void DetachFromServer(VARIANT& variant) {
  if (!IsByRef(variant)) return;
  VARIANT copy{};
  CopyDereferenced(variant, copy);
  variant = copy;
}

// A server may change even an argument that was passed by value; the old contents are then its own affair.
void TakeBack(Value& argument, const VARIANT& passed) {
  if (!Is(argument, ORN_VARIANT)) return;
  if (!IsByRef(argument.variant)) {
    DetachFromServer(argument.variant = passed);
  } else if (argument.variant.vt == (VT_BYREF | VT_VARIANT)) {
    DetachFromServer(*argument.variant.pvarVal);
  }
}

// A variable passed to a method receives the argument's VARIANT, an object a plain VT_DISPATCH. That VARIANT cannot
// carry event handlers or the position of ObjectCollectionNext, so an object that has either stays, as long as the
// server hands the same object back.
bool KeepsObject(const ValueCell& variable, const Value& argument) {
  if (!IsObjectValue(variable)) return false;
  const CComObjectAg& object = ObjectOf(variable);
  if (!object.events && !object.enumerator) return false;
  const VARIANT plain = PlainVariant(argument);
  return plain.vt == VT_DISPATCH && plain.pdispVal == object.holder->dispatch.Get();
}

// One member of a chain, from its arguments in the line to their write-back.
class CInvoke {
 public:
  // `variable` is where the chain's first object came from.
  CInvoke(BDS& bds, DispatchHolder& object, const Origin& variable)
      : bds_(bds), object_(object), variable_(variable), assigned_(bds) {}

  bool Run(CParseObject& parser, std::string_view member, Variant& result) {
    if (!parser.ParseArguments(arguments_, object_.isDotNet)) return false;
    isPut_ = parser.IsAssignmentAhead();
    if (isPut_ && !parser.ParsePutValue(assigned_)) return false;
    HRESULT status = Bind(member);
    if (SUCCEEDED(status) && !ConvertArguments()) status = E_FAIL;
    if (FAILED(status)) return !bds_.Failed() && FailCom(bds_, status, "BuildParams");
    return Invoke(result) && (object_.isDotNet || WriteBack());
  }

  bool IsPut() const { return isPut_; }

  // The value of an assignment statement: the variable that was named, else the VARIANT that was passed.
  bool TakeAssigned(Value& result) {
    if (const ValueCell* source = assigned_.origin ? Resolve(bds_, assigned_.origin) : nullptr) {
      return result.CopyFrom(*source);
    }
    result = std::move(assigned_);
    return true;
  }

 private:
  HRESULT Bind(std::string_view member) {
    std::wstring name = Widen(bds_, member);
    wchar_t* onlyName = name.data();
    const bool hasNames = !arguments_.empty() && !arguments_.back().name.empty();
    const HRESULT status = hasNames ? BindNames(name) : GetDispIds(object_, {&onlyName, 1}, &id_);
    // The names of a property's arguments are checked, but the arguments pass by position.
    if (isPut_) namedIds_.assign(1, DISPID_PROPERTYPUT);
    return FAILED(status) ? status : FindSignature(object_, name, id_, isPut_, signature_);
  }

  HRESULT BindNames(const std::wstring& member) {
    std::vector<std::wstring> texts{member};
    for (const MemberArgument& argument : arguments_) {
      if (!argument.name.empty()) texts.push_back(Widen(bds_, argument.name));
    }
    std::vector<wchar_t*> names;
    names.reserve(texts.size());
    for (std::wstring& text : texts) names.push_back(text.data());
    std::vector<DISPID> ids(names.size());
    const HRESULT status = GetDispIds(object_, names, ids.data());
    id_ = ids.front();
    namedIds_.assign(ids.rbegin(), ids.rend() - 1);
    return status;
  }

  // COM lists the arguments last first.
  size_t SlotOf(size_t argument) const { return arguments_.size() + isPut_ - 1 - argument; }

  Parameter ParameterOf(size_t argument) const {
    const size_t slot = SlotOf(argument);
    return signature_->At(slot < namedIds_.size() ? static_cast<ULONG>(namedIds_[slot]) : argument);
  }

  bool ConvertArguments() {
    for (size_t i = 0; i < arguments_.size(); ++i) {
      Value& value = arguments_[i].value;
      const Parameter parameter = ParameterOf(i);
      const VARTYPE type = arguments_[i].type != VT_EMPTY ? arguments_[i].type : parameter.type;
      const bool keepsValue = parameter.IsIn() || arguments_[i].type == VT_ERROR;
      if (!(keepsValue ? ToVariantType(bds_, value, type) : MakeEmptyOfType(value, type))) return false;
      if (arguments_[i].clrType.empty()) continue;
      const HRESULT status = MakeTypeCast(Widen(bds_, arguments_[i].clrType), value);
      if (FAILED(status)) return FailCom(bds_, status, "BuildParams");
    }
    return !isPut_ || ConvertPutValue(bds_, assigned_, *signature_);
  }

  bool Invoke(Variant& result) {
    std::vector<VARIANT> slots(arguments_.size() + isPut_);
    for (size_t i = 0; i < arguments_.size(); ++i) slots[SlotOf(i)] = arguments_[i].value.variant;
    if (isPut_) slots.front() = assigned_.variant;
    DISPPARAMS parameters{slots.data(), namedIds_.data(), static_cast<UINT>(slots.size()),
                          static_cast<UINT>(namedIds_.size())};
    const WORD flags = isPut_ ? PutFlags(assigned_.variant.vt, *signature_) : DISPATCH_METHOD | DISPATCH_PROPERTYGET;

    ExceptionInfo exception;
    UINT rejected = kNoArgument;
    const HRESULT status = object_.dispatch->Invoke(id_, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result,
                                                    &exception, &rejected);
    bds_.run.mayHavePosted |= AnyEventsConnected();
    for (size_t i = 0; i < arguments_.size(); ++i) TakeBack(arguments_[i].value, slots[SlotOf(i)]);
    if (isPut_) TakeBack(assigned_, slots.front());
    if (FAILED(status)) ReportInvokeError(status, exception, rejected);
    return !bds_.Failed();
  }

  void ReportInvokeError(HRESULT status, ExceptionInfo& exception, UINT rejected) {
    // An event handler has ended the run, and the server has only passed that on.
    if (IsControlCode(bds_.error)) return;
    const bool blamesArgument = status == DISP_E_TYPEMISMATCH || status == DISP_E_PARAMNOTFOUND;
    if (!RecordServerException(bds_, status, exception) && blamesArgument && !isPut_ && rejected < arguments_.size()) {
      ReportParameter(arguments_.size() - rejected);
    }
    FailCom(bds_, status, "InvokeMember");
  }

  void ReportParameter(size_t position) {
    const Origin& origin = arguments_[position - 1].value.origin;
    const bool isVariable = origin && origin == VariableHere(bds_, origin.name);
    const std::string name = isVariable ? bds_.symbols.Name(origin.name) : Format("parameter %zu", position);
    AddErrorInfo(bds_, "Method Parameter:\n\n    " + name);
  }

  // Script code may have run since the arguments were read, so each source is looked up again.
  bool WriteBack() {
    for (size_t i = 0; i < arguments_.size(); ++i) {
      Value& value = arguments_[i].value;
      if (Is(value, ORN_BINBUF)) {
        if (!WriteBackBinBuf(bds_, value)) return false;
      } else if (value.origin && value.origin != variable_ && ParameterOf(i).IsOut()) {
        ValueCell* source = Resolve(bds_, value.origin);
        if (source && HasValue(*source) && !KeepsObject(*source, value)) StoreValue(bds_, *source, std::move(value));
      }
    }
    return true;
  }

  BDS& bds_;
  DispatchHolder& object_;
  const Origin& variable_;
  std::vector<MemberArgument> arguments_;
  bool isPut_ = false;
  Value assigned_;
  DISPID id_ = DISPID_UNKNOWN;
  std::vector<DISPID> namedIds_;  // in the order of the slots
  const Signature* signature_ = nullptr;
};

// Calls the member and the rest of the chain. Each object lives until the chain's end, whatever handlers do meanwhile.
bool CallMembers(BDS& bds, CParseObject& parser, const Value& object, std::string_view member, Value& result) {
  CInvoke call(bds, *ObjectOf(object).holder, object.origin);
  Variant answer;
  if (!HasStackRoom(bds) || !call.Run(parser, member, answer)) return false;
  if (call.IsPut()) return call.TakeAssigned(result);
  const auto next = parser.ReadMemberName();
  if (!next) return !bds.Failed() && FromVariant(bds, result, std::move(answer));

  auto dispatch = GetDispatchFromVariant(bds, answer);
  if (!dispatch) return Fail(bds, Message::NotAnObject);
  Value inner(bds);
  if (!MakeObject(bds, std::move(dispatch), inner)) return false;
  inner.origin = object.origin;
  return CallMembers(bds, parser, inner, *next, result);
}

void InvokeObjectMember(Call& call) {
  BDS& bds = call.bds;
  CParseObject parser(bds);
  Value object(bds);
  if (!parser.ParseObjectVariable(object)) return;
  const DispatchHolder& holder = *ObjectOf(object).holder;
  if (!holder.dispatch) {
    if (const auto name = parser.ReadConstantName()) GetConstant(bds, holder, *name, call.Result());
  } else if (const auto member = parser.ReadMemberName()) {
    CallMembers(bds, parser, object, *member, call.Result());
  } else {
    FailUnlessFailed(bds, Message::ExpressionPastEnd);
  }
}

// A call asks for the pump itself, and only while an event could be waiting for it.
const BuiltinGroup kMemberCallBuiltins = {{Keyword::OleObject, InvokeObjectMember}};

}  // namespace
