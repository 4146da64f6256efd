#include "automation/own_dispatch.h"

#include "automation/variants.h"
#include "base/text.h"

HRESULT CPrivDisp::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  std::fill_n(ids, count, DISPID_UNKNOWN);
  const auto member = std::ranges::find_if(members_, [&](const Member& row) { return EqualsNoCase(row.name, *names); });
  if (member != members_.end()) *ids = member->id;
  return member != members_.end() && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CPrivDisp::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                          UINT*) {
  if (!parameters) return E_INVALIDARG;
  const auto member =
      std::ranges::find_if(members_, [&](const Member& row) { return row.id == id && (row.kinds & flags); });
  if (member == members_.end()) return DISP_E_MEMBERNOTFOUND;
  if (parameters->cArgs != member->argumentCount) return DISP_E_BADPARAMCOUNT;
  try {
    Variant answer;
    const HRESULT status = CallMember(*member, parameters->rgvarg, answer);
    if (result) *result = answer.Release();
    return status;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
