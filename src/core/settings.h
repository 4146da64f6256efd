#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "base/number_text.h"

// What scripts and hosts can tune, mostly through IntControl, with the values that a new instance starts from.
// They last from run to run.
struct Settings {
  enum IncludeOption { kExpandIncludes = 1, kCallIncludes = 2 };
  enum RunControlBit { kStopSilently = 4, kIgnoreBreakKey = 8 };
  enum ExecuteErrorMode { kExecuteAsks, kExecuteTells, kExecuteHides };

  // Language
  int decimals = kDecimalsDefault;
  UINT codePage = CP_ACP;  // of every conversion between 8-bit and 16-bit script text
  int includeOptions = kExpandIncludes | kCallIncludes;
  int runControlBits = 0;
  int executeErrorMode = kExecuteAsks;
  int echoLinesToDebugger = 0;
  int traceOptionBits = 0;
  std::array<int, 11> engineDebugWords{};
  int intControl85Value = 0;
  std::string hostKeptText;

  // Boxes
  int sounds = 0;
  int logMode = 0;
  std::string logFileName;
  int webHelpOption = 0;
  std::string webHelpAddress;

  // Files and times
  int readShareMode = FILE_SHARE_READ;
  int writeShareMode = 0;
  int fileLineEnd = 1;
  int fileReadBufferSize = -2;
  int fileMaskMode = 0;
  int fileListShowHidden = 0;
  char fileListDelimiter = '\t';
  wchar_t fileListDelimiterWide = L'\t';
  int fourDigitYears = 1;

  // Windows and input
  int windowSearchRetries = 9;
  int windowCommandDelay = 100;
  int windowWaitDelay = 500;
  int windowActivationMethod = 5;
  int dialogActivationMethod = 4;
  int defaultWindowBottom = 0;
  int keystrokeDelay = 25;
  int mouseClickDelay = 0;
  int waitIdleBeforeKeys = 1;
  int consoleFastKeys = 1;

  // Programs
  int inputIdleWait = 10000;
  int createProcessFlags = NORMAL_PRIORITY_CLASS;
  int runExitCode = 99999;

  // Dialogs
  int prettyDialogs = 1;
  int guiFontDialogs = 1;
  int stdDialogFont = 0;
  RECT stdDialogRect{};
  int fileListStayOpen = 1;
  int itemBoxMultiSelect = 1;
  int dialogSysMenu = 1;
  int dialogCloseValue = 0;
  int dlgLastX = -1;
  int dlgLastY = -1;
};
