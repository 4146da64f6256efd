#include "automation/container/dialog_bridge.h"

#include <olectl.h>

#include "automation/com_errors.h"
#include "automation/container/com_host.h"
#include "automation/container/host_window.h"
#include "automation/event_sink.h"
#include "automation/ole.h"
#include "base/paths.h"
#include "core/values/conversion.h"

bool DlgComControlEventAdd(BDS& bds, HWND window, Value& eventName, std::string_view procedureName, int identifier,
                           DialogProcedureCall procedure) {
  const ComPtr<CComHost> host(HostOfWindow(window));
  const auto name = host ? RequireText<wchar_t>(bds, eventName) : std::nullopt;
  Value* object = name ? host->MakeControlDispatchObject(bds) : nullptr;
  return object && AddDialogEvent(bds, *object, std::wstring(*name), procedureName, identifier, std::move(procedure));
}

bool DlgComControlEventRemove(BDS& bds, HWND window, Value& eventName) {
  const CComHost* host = HostOfWindow(window);
  const auto name = host ? RequireText<wchar_t>(bds, eventName) : std::nullopt;
  if (!name) return false;
  const auto events = host->scriptObject ? ObjectOf(*host->scriptObject).events : nullptr;
  if (name->empty() || !events) return Fail(bds, Message::ComEventNotFound);
  return events->RemoveEvent(bds, std::wstring(*name));
}

void DlgComControlFreezeEvents(HWND window, bool freeze) { SendMessageW(window, FreezeEventsMessage(), freeze, 0); }

// The script's value is one of its own: it may outlive the dialog, which the dialog's event handlers must not.
bool DlgComControlGetObject(BDS& bds, HWND window, Value& object) {
  auto control =
      ComPtr<IDispatch>::Adopt(reinterpret_cast<IDispatch*>(SendMessageW(window, GetControlMessage(), 0, 0)));
  return control ? MakeObject(bds, std::move(control), object) : Fail(bds, Message::NullObject);
}

bool DlgLoadPictureObject(BDS& bds, Value& source, Value& picture) {
  const auto name = RequireText<wchar_t>(bds, source);
  if (!name || !RequireOle(bds)) return false;
  // The system takes only a full path.
  std::wstring path = name->find(':') == name->npos ? ExpandFullName(*name) : std::wstring(*name);
  ComPtr<IPicture> loaded;
  ComPtr<IDispatch> dispatch;
  HRESULT status = Filled(OleLoadPicturePath(path.data(), nullptr, 0, 0, IID_IPicture, loaded.ReceiveVoid()), loaded);
  if (SUCCEEDED(status)) status = loaded->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid());
  return SUCCEEDED(status) ? MakeObject(bds, std::move(dispatch), picture)
                           : FailCom(bds, status, "CComHost::LoadPicture");
}

void DlgComControlSetAmbientColor(HWND window, COLORREF color) {
  if (const ComPtr<CComHost> host{HostOfWindow(window)}) {
    host->ambient.backColor = color;
    host->AmbientChanged(DISPID_AMBIENT_BACKCOLOR);
  }
}

void DlgComControlSetFlag(HWND window, bool scriptsAllowed) {
  if (CComHost* host = HostOfWindow(window)) host->page.scriptsAllowed = scriptsAllowed;
}
