#include "automation/constants.h"

#include "automation/com_errors.h"
#include "automation/variant_values.h"
#include "core/language/call.h"
#include "core/values/arrays.h"
#include "core/values/conversion.h"

namespace {

constexpr WORD kConcealed = VARFLAG_FHIDDEN | VARFLAG_FRESTRICTED | VARFLAG_FNONBROWSABLE;

// Of several constants with one name, the first is kept.
HRESULT AddConstant(BDS& bds, ITypeInfo& enumeration, UINT index, ConstantTree& constants) {
  VariableDescription variable(&enumeration);
  HRESULT status = enumeration.GetVarDesc(index, variable.Receive());
  if (FAILED(status) || variable->varkind != VAR_CONST || (variable->wVarFlags & kConcealed)) return status;
  UniqueBstr name;
  UINT count = 0;
  status = enumeration.GetNames(variable->memid, name.Receive(), 1, &count);
  if (FAILED(status)) return status;
  const auto [constant, isNew] = constants.try_emplace(Narrow(bds, BstrText(name.Get())));
  return isNew ? CopyDereferenced(*variable->lpvarValue, constant->second) : S_OK;
}

HRESULT AddEnumeration(BDS& bds, ITypeLib& library, UINT index, ConstantTree& constants) {
  TYPEKIND kind = TKIND_MAX;
  HRESULT status = library.GetTypeInfoType(index, &kind);
  if (FAILED(status) || kind != TKIND_ENUM) return status;
  ComPtr<ITypeInfo> type;
  if (status = Filled(library.GetTypeInfo(index, type.Receive()), type); FAILED(status)) return status;
  TypeAttributes attributes(type.Get());
  status = type->GetTypeAttr(attributes.Receive());
  for (UINT i = 0; SUCCEEDED(status) && i < attributes->cVars; ++i)
    status = AddConstant(bds, *type.Get(), i, constants);
  return status;
}

HRESULT ReadConstants(BDS& bds, ITypeInfo& type, ConstantTree& constants) {
  ComPtr<ITypeLib> library;
  UINT ownIndex = 0;
  HRESULT status = Filled(type.GetContainingTypeLib(library.Receive(), &ownIndex), library);
  for (UINT i = 0; SUCCEEDED(status) && i < library->GetTypeInfoCount(); ++i) {
    status = AddEnumeration(bds, *library.Get(), i, constants);
  }
  return status;
}

void ObjectConstantsGet(Call& call) {
  if (!MakeComObject(call.bds, call.Arg(1))) return;
  ITypeInfo* type = ObjectOf(call.Arg(1)).holder->type.Get();
  auto holder = std::make_shared<DispatchHolder>();
  const HRESULT status = type ? ReadConstants(call.bds, *type, holder->constants) : E_NOTIMPL;
  if (FAILED(status) && status != E_NOTIMPL) return call.Fail(MapComError(status, "CResultVar::CreateComObject"));
  if (FAILED(status) || holder->constants.empty()) return call.Fail(Message::ComNoConstants);
  SetObject(call.Result(), std::move(holder));
}

// Row 0 holds the number of constants, and each further row a name and its value.
void ObjectConstToArray(Call& call) {
  BDS& bds = call.bds;
  const Value& object = call.Arg(1);
  if (!IsObjectValue(object) || ObjectOf(object).holder->dispatch) return call.Fail(Message::NotAConstantsObject);
  const ConstantTree& constants = ObjectOf(object).holder->constants;
  const ArrayBlock* array = CreateMyArray(bds, call.Result(), {static_cast<int>(constants.size()) + 1, 2});
  if (!array) return;

  ValueCell* cell = array->cells;
  StoreValue(bds, *cell++, MakeValue(bds, constants.size()));
  StoreValue(bds, *cell++, MakeValue(bds, 0));
  for (const auto& [name, constant] : constants) {
    Value value(bds);
    if (!SetVariantCopy(bds, value, constant)) return;
    StoreValue(bds, *cell++, MakeValue(bds, name));
    StoreValue(bds, *cell++, std::move(value));
  }
}

const BuiltinGroup kConstantBuiltins = {
    {Keyword::ObjectConstantsGet, ObjectConstantsGet},
    {Keyword::ObjectConstToArray, ObjectConstToArray},
};

}  // namespace

bool GetConstant(BDS& bds, const DispatchHolder& object, std::string_view name, Value& result) {
  const auto found = object.constants.find(std::string(name));
  if (found == object.constants.end() || found->second.vt == VT_EMPTY) {
    return Fail(bds, Message::ComMemberNotFound);
  }
  return FromVariant(bds, result, found->second, "CConstant::SetSymbolValue");
}
