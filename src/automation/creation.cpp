// Creating objects, binding to running ones and to monikers, and letting them go.
#include "automation/com_errors.h"
#include "automation/objects.h"
#include "automation/ole.h"
#include "core/language/call.h"
#include "core/language/evaluator.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"

namespace {

constexpr DWORD kAnyServer = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

using Name = CText<wchar_t>;

// The ways to come by an object. Each gives the status of the first step that failed.
class CDispBuilder {
 public:
  HRESULT CreateByProgId(Name progId) {
    HRESULT status = FindClass(progId);
    if (FAILED(status)) return status;
    status = CoCreateInstance(classId_, nullptr, kAnyServer, IID_IDispatch, dispatch_.ReceiveVoid());
    // Some classes hand out their dispatch interface only after they have been created.
    ComPtr<IUnknown> object;
    if (status == E_NOINTERFACE && SUCCEEDED(CreateUnknown(object)) && SUCCEEDED(Take(*object.Get()))) return S_OK;
    return status;
  }

  HRESULT CreateOnServer(Name progId, Name server) {
    HRESULT status = FindClass(progId);
    if (FAILED(status)) return status;
    COSERVERINFO machine{.pwszName = const_cast<wchar_t*>(server.c_str())};
    MULTI_QI query{.pIID = &IID_IDispatch};
    status = CoCreateInstanceEx(classId_, nullptr, CLSCTX_REMOTE_SERVER, &machine, 1, &query);
    if (FAILED(status) || FAILED(query.hr)) return FAILED(status) ? status : query.hr;
    *dispatch_.ReceiveVoid() = query.pItf;
    return S_OK;
  }

  HRESULT GetActive(Name progId) {
    ComPtr<IUnknown> running;
    HRESULT status = FindClass(progId);
    if (SUCCEEDED(status)) status = Filled(GetActiveObject(classId_, nullptr, running.Receive()), running);
    return FAILED(status) ? status : Take(*running.Get());
  }

  HRESULT BindName(Name name) {
    ComPtr<IBindCtx> context;
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    HRESULT status = CreateBindCtx(0, context.Receive());
    if (SUCCEEDED(status)) {
      status = Filled(MkParseDisplayName(context.Get(), name.c_str(), &eaten, moniker.Receive()), moniker);
    }
    context.Reset();
    return FAILED(status) ? status : BindMoniker(moniker.Get(), 0, IID_IDispatch, dispatch_.ReceiveVoid());
  }

  HRESULT LoadFile(Name file, Name progId) {
    ComPtr<IUnknown> object;
    ComPtr<IPersistFile> document;
    HRESULT status = FindClass(progId);
    if (SUCCEEDED(status)) status = CreateUnknown(object);
    if (SUCCEEDED(status)) status = Filled(object->QueryInterface(IID_IPersistFile, document.ReceiveVoid()), document);
    if (SUCCEEDED(status)) status = document->Load(file.c_str(), STGM_READ);
    return FAILED(status) ? status : Take(*document.Get());
  }

  // Makes the object the call's result, or reports why there is none.
  void Finish(Call& call, HRESULT status) {
    if (status = Filled(status, dispatch_); FAILED(status)) {
      FailCom(call.bds, status, "CComObjectAg::MakeObject");
    } else {
      MakeObject(call.bds, std::move(dispatch_), call.Result(), classId_);
    }
    if (call.bds.error == Message::ComErrorCodeNotRecognized) call.Fail(Message::ObjectNotCreated);
  }

 private:
  HRESULT FindClass(Name progId) { return CLSIDFromProgID(progId.c_str(), &classId_); }
  HRESULT CreateUnknown(ComPtr<IUnknown>& object) {
    return Filled(CoCreateInstance(classId_, nullptr, kAnyServer, IID_IUnknown, object.ReceiveVoid()), object);
  }
  HRESULT Take(IUnknown& object) { return object.QueryInterface(IID_IDispatch, dispatch_.ReceiveVoid()); }

  ComPtr<IDispatch> dispatch_;
  CLSID classId_{};
};

bool IsMonikerName(std::wstring_view name) {
  constexpr std::wstring_view kNamespaces[] = {L"ADS:",      L"GC:",     L"IIS:",   L"LDAP:",    L"NDS:",
                                               L"NWCOMPAT:", L"Sample:", L"WinNT:", L"winmgmts:"};
  return name.find(L"://") != name.npos ||
         std::ranges::any_of(kNamespaces, [name](std::wstring_view known) { return EqualsNoCase(name, known); });
}

void ObjectCreate(Call& call) {
  if (!RequireOle(call.bds)) return;
  const Name progId = call.Text<wchar_t>(1);
  const Name server = call.Text<wchar_t>(2);
  CDispBuilder builder;
  builder.Finish(call, server.empty() ? builder.CreateByProgId(progId) : builder.CreateOnServer(progId, server));
}

// Reads "(path, ProgID)", where either may be left out.
bool ReadObjectArguments(BDS& bds, std::span<std::optional<std::wstring>> names) {
  const Token& token = bds.cursor.token;
  for (auto& name : names) {
    if (!NextToken(bds)) return false;
    if (!token.Is(Keyword::Comma) && !token.Is(Keyword::RightParen)) {
      Value argument(bds);
      if (!EvalExpression(bds, argument)) return false;
      if (!token.Is(Keyword::Comma) && !token.Is(Keyword::RightParen)) return Fail(bds, Message::IllegalDelimiter);
      if (!ValueToStringW(bds, argument)) return FailUnlessFailed(bds, Message::NotConvertibleToString);
      name = argument.Text<wchar_t>();
    }
    if (token.Is(Keyword::RightParen)) break;
  }
  return RequireClosingParenthesis(bds);
}

void ObjectGet(Call& call) {
  std::array<std::optional<std::wstring>, 2> names;
  if (!ReadObjectArguments(call.bds, names) || !RequireOle(call.bds)) return;
  const auto& [path, progId] = names;
  CDispBuilder builder;
  if (!progId) return builder.Finish(call, path ? builder.BindName(*path) : E_FAIL);
  if (!path) return builder.Finish(call, builder.GetActive(*progId));
  builder.Finish(call, path->empty() ? builder.CreateByProgId(*progId) : builder.LoadFile(*path, *progId));
}

void ObjectOpen(Call& call) {
  if (!RequireOle(call.bds)) return;
  const std::wstring name = Widen(call.bds, call.Text<char>(1));
  CDispBuilder builder;
  builder.Finish(call, IsMonikerName(name) ? builder.BindName(name) : builder.CreateByProgId(name));
}

void ObjectAccess(Call& call) {
  if (!RequireOle(call.bds)) return;
  const std::wstring name = Widen(call.bds, call.Text<char>(1));
  const bool mayCreate = call.Int(2) != 0;
  const bool isMoniker = IsMonikerName(name);
  CDispBuilder builder;
  builder.Finish(call, isMoniker ? builder.BindName(name) : builder.GetActive(name));
  if (!call.bds.Failed() || !mayCreate) return;
  call.bds.ClearError();
  builder.Finish(call, isMoniker ? E_INVALIDARG : builder.CreateByProgId(name));
}

// The variable goes on showing the object's number.
void ObjectClose(Call& call) {
  const Value& object = call.Arg(1);
  ValueCell* cell = object.origin ? Resolve(call.bds, object.origin) : nullptr;
  if (!cell || !InterfaceNumber(object)) return call.Fail(Message::ObjectCloseNotAnObject);
  StoreValue(call.bds, *cell, MakeValue(call.bds, cell->integer));
  call.Return(1);
}

const PostingBuiltinGroup kCreationBuiltins = {
    {Keyword::CreateObject, ObjectCreate}, {Keyword::GetObject, ObjectGet},       {Keyword::ObjectAccess, ObjectAccess},
    {Keyword::ObjectClose, ObjectClose},   {Keyword::ObjectCreate, ObjectCreate}, {Keyword::ObjectGet, ObjectGet},
    {Keyword::ObjectOpen, ObjectOpen},
};

}  // namespace
