#include "core/diagnostics/boxes.h"

#include "base/file_io.h"
#include "base/number_text.h"
#include "core/diagnostics/error_dialog.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/modal.h"

namespace {

constexpr size_t kMaxKeptLength = 2049;
constexpr size_t kMaxBoxText = 20000;

// `details` are lines that follow the text.
std::string LogEntry(HWND owner, std::string_view text, std::string_view caption, std::string_view details) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char title[kMaxKeptLength + 1] = {};
  GetWindowTextA(owner, title, sizeof title);

  std::string entry = Format("%02d/%02d/%02d  %02d:%02d:%02d  %s\r\n\r\n", now.wMonth, now.wDay, now.wYear % 100,
                             now.wHour, now.wMinute, now.wSecond, title);
  if (!caption.empty()) entry.append(caption).append("\r\n");
  entry += "\r\n";
  if (!text.empty()) entry.append(text).append("\r\n");
  return entry.append(details) + "\r\n<HR>\r\n\r\n";
}

int LogBox(BDS& bds, HWND owner, std::string_view text, std::string_view caption, std::string_view details = {}) {
  if (!text.empty()) bds.errors.loggedText = Truncated(text, kMaxKeptLength);
  if (!caption.empty()) bds.errors.loggedCaption = Truncated(caption, kMaxKeptLength);
  if (!bds.settings.logFileName.empty()) {
    AppendToFile(Widen(bds.settings.logFileName), LogEntry(owner, text, caption, details));
  }
  return IDCANCEL;
}

template <class Char>
Text<Char> CutForBox(TextView<Char> text) {
  Text<Char> shown(Truncated(text, kMaxBoxText));
  return shown.size() < text.size() ? shown.append(3, '.') : shown;
}

bool TellExecuteError(BDS& bds, std::string_view message) {
  const int mode = bds.settings.executeErrorMode;
  if (mode == Settings::kExecuteHides) return true;
  PlayEngineSound(bds, "SystemHand");
  const UINT style = MB_ICONEXCLAMATION | (mode == Settings::kExecuteAsks ? MB_OKCANCEL : MB_OK);
  const std::string caption = std::string("EXECUTE::").append(message);
  if (bds.settings.logMode) {
    LogBox(bds, bds.host.window, bds.cursor.line, caption, ErrorPlaceLines(bds));
    return false;
  }
  return EngineMessageBox(bds, bds.host.window, bds.cursor.line, caption, style) != IDCANCEL;
}

}  // namespace

int ShowLongMessage(BDS& bds, HWND owner, std::string_view text, std::string_view caption, UINT style) {
  if (bds.settings.logMode) return LogBox(bds, owner, CutForBox(text), caption);
  const ClearOfOtherWindows placed(bds);
  return MessageBoxW(owner, Widen(CutForBox(text)).c_str(), Widen(caption).c_str(), style);
}

int ShowLongMessage(BDS& bds, HWND owner, std::wstring_view text, std::wstring_view caption, UINT style) {
  if (bds.settings.logMode) return LogBox(bds, owner, Narrow(CutForBox(text)), Narrow(caption));
  const ClearOfOtherWindows placed(bds);
  return MessageBoxW(owner, CutForBox(text).c_str(), std::wstring(caption).c_str(), style);
}

bool NoOneToAnswer(BDS& bds, std::string_view kind, std::string_view title) {
  if (!bds.settings.logMode) return false;
  std::string line(kind);
  if (!title.empty()) line.append(" \"").append(Truncated(title, kMaxKeptLength)).append("\"");
  line += ": cancelled, no one to answer";
  LogBox(bds, bds.host.window, {}, line);
  return true;
}

bool NoOneToAnswer(BDS& bds, std::string_view kind, std::wstring_view title) {
  return bds.settings.logMode && NoOneToAnswer(bds, kind, Narrow(title));
}

int EngineMessageBox(BDS& bds, HWND owner, std::string_view text, std::string_view caption, UINT style) {
  if (bds.settings.logMode) return LogBox(bds, owner, text, caption);
  const std::wstring wideText = Widen(text);
  const std::wstring wideCaption = Widen(caption);
  const ModalScope modal(bds, owner);
  const ClearOfOtherWindows placed(bds);
  return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), style | MB_SETFOREGROUND);
}

std::string NumberedMessage(Message error) { return IntToText(Number(error)) + ":  " + MessageText(error); }

bool ShowErrorBox(BDS& bds, Message error, Severity severity, std::string_view context) {
  bds.errors.handlerCode = error;
  const bool hidden = bds.errors.mode == ErrorMode::Off && severity == Severity::Minor;
  const bool goOn = hidden || ShowErrorDialog(bds, NumberedMessage(error), severity, context);
  bds.error = goOn ? Message::None : error;
  bds.errors.info.clear();
  return goOn;
}

Failure ShowFatalError(BDS& bds, Message error, std::string_view context) {
  ShowErrorBox(bds, error, Severity::Severe, context);
  return {};
}

bool ShowErrorDialog(BDS& bds, std::string_view message, Severity severity, std::string_view context) {
  const bool mustStop = bds.errors.mode == ErrorMode::Cancel || severity == Severity::Severe;
  bool goesOn = false;
  if (bds.settings.logMode) {
    LogBox(bds, bds.host.window, context, message, ErrorPlaceLines(bds));
  } else {
    goesOn = RunErrorDialog(bds, message, context, mustStop ? Choice::StopOnly : Choice::ContinueOrExit);
  }
  // The additional text was that error's; the next one collects its own.
  bds.errors.info.clear();
  return goesOn;
}

bool ShowExecuteError(BDS& bds, std::string_view message) {
  // Shown or dropped, the failure ends here, and its additional text with it.
  const bool goesOn = TellExecuteError(bds, message);
  bds.errors.info.clear();
  return goesOn;
}
