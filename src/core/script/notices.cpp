#include "core/script/notices.h"

#include "base/paths.h"
#include "core/hooks.h"
#include "core/script/script_text.h"

namespace {

const char* AsText(intptr_t number) { return reinterpret_cast<const char*>(number); }
const char* AsText(Crossing crossing) { return AsText(static_cast<intptr_t>(crossing)); }

// The host may change the current directory meanwhile; the script must not notice.
void Send(BDS& bds, int notice, const HostTexts& texts) {
  const std::wstring directory = CurrentDirectory();
  Value ignored(bds);
  if (!CallExtenderFunction(bds, static_cast<int16_t>(notice), ignored, texts) && bds.error == Message::StopRequested) {
    bds.run.exitRequested = true;
  }
  if (CurrentDirectory() != directory && SetCurrentDirectoryFitting(directory.c_str())) RememberDriveDirectory();
}

}  // namespace

void SendPollNotice(BDS& bds) {
  if (bds.host.noticeBits & ORN_NOTIFY_POLL) Send(bds, ORN_NOTICE_PROGRESS, {"1", "", "", "", ""});
}

void SendLineNotice(BDS& bds) {
  if (!(bds.host.noticeBits & ORN_NOTIFY_LINE)) return;
  const ScriptText& script = *bds.place.script;
  Send(bds, ORN_NOTICE_PROGRESS,
       {bds.run.functionDepth > 0 ? "3" : "2", static_cast<const char*>(script.Handle()),
        AsText(script.Base() + bds.place.lineOffset), AsText(bds.Variables().lastAssigned),
        AsText(bds.structures.State())});
}

void SendCallNotice(BDS& bds, const std::string& file, int nesting, Crossing crossing) {
  if (!(bds.host.noticeBits & ORN_NOTIFY_CALL)) return;
  Send(bds, ORN_NOTICE_CALL, {file.c_str(), AsText(nesting), AsText(crossing), "", ""});
}

void SendFileChangeNotice(BDS& bds, Crossing crossing) {
  if (!(bds.host.noticeBits & ORN_NOTIFY_FILE_CHANGE)) return;
  Send(bds, ORN_NOTICE_FILE_CHANGE, {bds.ScriptFileName().c_str(), AsText(crossing), "", "", ""});
}
