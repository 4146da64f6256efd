// Named pipes in message mode. Failures are answered as texts, and leave the error word alone.
#include "base/owners.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"
#include "core/script/pump.h"

namespace {

constexpr std::string_view kFailed = "*ERROR*";
constexpr std::string_view kTimedOut = "*TIMER*";
constexpr DWORD kPollPause = 10;
constexpr DWORD kRetryPause = 250;

struct PipeState : AreaState {
  DWORD lastError = ERROR_SUCCESS;
};

HANDLE PipeArgument(const Call& call) { return LongToHandle(call.Int(1)); }

DWORD ErrorOf(BOOL succeeded) { return succeeded ? ERROR_SUCCESS : GetLastError(); }

bool MeansPeerIsGone(DWORD error) {
  return error == ERROR_INVALID_HANDLE || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_PIPE_LISTENING;
}

// A wait that the exit request has ended is no failure of the pipe.
void AnswerFailure(Call& call, std::string_view answer, DWORD error, const char* step) {
  if (call.bds.run.exitRequested) return;
  call.bds.State<PipeState>().lastError = error;
  ReportLastError(call.bds, error, step);
  call.Return(answer);
}

class TimeLimit {
 public:
  static constexpr int kNone = -1;

  explicit TimeLimit(int seconds) : allowed_(seconds == kNone ? INFINITE : std::clamp(seconds, 0, kOneDay) * 1000) {}

  DWORD Left() const {
    return allowed_ == INFINITE ? INFINITE : allowed_ - std::min(allowed_, GetTickCount() - start_);
  }

  // Pumps for a while. False when there is to be no further try.
  bool PauseForRetry(BDS& bds, DWORD pause) const {
    if (Left() == 0) return false;
    TimedMessageWait(bds, std::min(pause, Left()));
    return !bds.run.exitRequested;
  }

 private:
  static constexpr int kOneDay = 86400;
  DWORD allowed_;
  DWORD start_ = GetTickCount();
};

struct Transfer {
  DWORD error;  // ERROR_IO_PENDING when the operation had to be given up
  DWORD bytes = 0;
};

// Starts an operation with `start(OVERLAPPED*)` and pumps until it is done. One that is given up is cancelled and
// waited for, since Windows writes into its record and its buffer until then; it may still turn out to have succeeded.
template <class Start>
Transfer Overlapped(BDS& bds, HANDLE pipe, const TimeLimit& limit, Start start) {
  const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return {GetLastError()};
  OVERLAPPED record{.hEvent = event.Get()};
  Transfer transfer{ErrorOf(start(&record))};
  if (transfer.error == ERROR_IO_PENDING) {
    const Finally settle([&] {
      if (!HasOverlappedIoCompleted(&record)) CancelIoEx(pipe, &record);
      WaitForSingleObject(event.Get(), INFINITE);
    });
    WaitPumping(bds, event.Get(), limit.Left());
  } else if (transfer.error != ERROR_SUCCESS && transfer.error != ERROR_MORE_DATA) {
    return transfer;
  }
  transfer.error = ErrorOf(GetOverlappedResult(pipe, &record, &transfer.bytes, FALSE));
  if (transfer.error == ERROR_OPERATION_ABORTED) transfer.error = ERROR_IO_PENDING;
  return transfer;
}

void PipeServerCreate(Call& call) {
  constexpr DWORD kMaxInstances = 100, kBufferSize = 512, kClientTimeout = 1000;
  const TimeLimit limit(call.Int(2));
  SECURITY_ATTRIBUTES inheritable{.nLength = sizeof inheritable, .bInheritHandle = TRUE};
  UniqueHandle pipe(CreateNamedPipeA(call.Text<char>(1).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, kMaxInstances, kBufferSize,
                                     kBufferSize, kClientTimeout, &inheritable));
  if (!pipe) return AnswerFailure(call, kFailed, GetLastError(), "PipeServerCreate: CreateNamedPipe");
  const auto connect = [&](OVERLAPPED* record) { return ConnectNamedPipe(pipe.Get(), record); };
  DWORD error;
  do {
    error = Overlapped(call.bds, pipe.Get(), limit, connect).error;
    if (call.bds.run.exitRequested) return;
    if (error == ERROR_SUCCESS || error == ERROR_PIPE_CONNECTED) return call.Return(HandleToLong(pipe.Release()));
    // A client that came and went at once blocks the pipe until it is disconnected.
    if (error == ERROR_NO_DATA) DisconnectNamedPipe(pipe.Get());
  } while (limit.PauseForRetry(call.bds, kPollPause));
  AnswerFailure(call, kTimedOut, error, "PipeServerCreate: ConnectNamedPipe");
}

// Adds up to `count` bytes to the message, and returns the error.
DWORD ReadMore(const Call& call, const TimeLimit& limit, DWORD count, std::string& message) {
  const HANDLE pipe = PipeArgument(call);
  std::string part(count, '\0');
  const Transfer read = Overlapped(
      call.bds, pipe, limit, [&](OVERLAPPED* record) { return ReadFile(pipe, part.data(), count, nullptr, record); });
  message.append(part, 0, read.bytes);
  return read.error;
}

// The first byte tells that a message has come; only then is its length known.
void PipeServerRead(Call& call) {
  const TimeLimit limit(call.Int(2));
  std::string message;
  DWORD error;
  do {
    error = ReadMore(call, limit, 1, message);
  } while ((error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_INVALID_USER_BUFFER) &&
           limit.PauseForRetry(call.bds, kRetryPause));

  if (error == ERROR_MORE_DATA) {
    DWORD rest = 0;
    error = ErrorOf(PeekNamedPipe(PipeArgument(call), nullptr, 0, nullptr, nullptr, &rest));
    if (rest > 0) error = ReadMore(call, TimeLimit(TimeLimit::kNone), rest, message);
    if (error != ERROR_SUCCESS) return AnswerFailure(call, kFailed, error, "PipeServerRead: ReadFile (2)");
  }
  if (error == ERROR_SUCCESS || error == ERROR_HANDLE_EOF) return call.Return(message);
  AnswerFailure(call, MeansPeerIsGone(error) ? kFailed : kTimedOut, error, "PipeServerRead: ReadFile (1)");
}

void PipeServerWrite(Call& call) {
  const HANDLE pipe = PipeArgument(call);
  const auto text = call.Text<char>(2);
  const Transfer written = Overlapped(call.bds, pipe, TimeLimit(TimeLimit::kNone), [&](OVERLAPPED* record) {
    return WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), nullptr, record);
  });
  if (written.error != ERROR_SUCCESS) return AnswerFailure(call, kFailed, written.error, "PipeServerWrite: WriteFile");
  call.Return(1);
}

// On a pipe that does not wait, an attempt to connect tells whether the old client is still there.
bool ClientHasGone(HANDLE pipe) {
  const DWORD error = ErrorOf(ConnectNamedPipe(pipe, nullptr));
  return error == ERROR_SUCCESS || error == ERROR_NO_DATA || error == ERROR_IO_PENDING || MeansPeerIsGone(error);
}

void PipeServerClose(Call& call) {
  const TimeLimit limit(call.Int(2));
  const UniqueHandle pipe(PipeArgument(call));
  DWORD mode = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
  SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr);
  bool gone = ClientHasGone(pipe.Get());
  while (!gone && limit.PauseForRetry(call.bds, kRetryPause)) gone = ClientHasGone(pipe.Get());
  DisconnectNamedPipe(pipe.Get());
  gone ? call.Return(1) : call.Return(kTimedOut);
}

void PipeClientOpen(Call& call) {
  const TimeLimit limit(call.Int(2));
  DWORD error;
  do {
    UniqueHandle pipe(
        CreateFileA(call.Text<char>(1).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (pipe) {
      DWORD mode = PIPE_READMODE_MESSAGE;
      SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr);
      return call.Return(HandleToLong(pipe.Release()));
    }
    error = GetLastError();
  } while (limit.PauseForRetry(call.bds, kPollPause));
  AnswerFailure(call, kTimedOut, error, "PipeClientOpen: CreateFile");
}

void PipeClientSendRecvData(Call& call) {
  const HANDLE pipe = PipeArgument(call);
  const auto text = call.Text<char>(2);
  DWORD count = 0;
  if (!WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &count, nullptr)) {
    return AnswerFailure(call, kFailed, GetLastError(), "PipeClientSendRecvData: WriteFile");
  }
  const TimeLimit limit(call.Int(3));
  DWORD error, available = 0;
  do {
    error = ErrorOf(PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr));
  } while (available == 0 && !MeansPeerIsGone(error) && limit.PauseForRetry(call.bds, kPollPause));

  if (error != ERROR_SUCCESS) {
    return AnswerFailure(call, MeansPeerIsGone(error) ? kFailed : kTimedOut, error,
                         "PipeClientSendRecvData: PeekNamedPipe");
  }
  if (available == 0) {
    call.bds.State<PipeState>().lastError = ERROR_SUCCESS;
    return call.Return(kTimedOut);
  }
  std::string answer(available, '\0');
  if (!ReadFile(pipe, answer.data(), available, &count, nullptr)) {
    return AnswerFailure(call, kFailed, GetLastError(), "PipeClientSendRecvData: ReadFile");
  }
  call.Return(answer);
}

void PipeClientClose(Call& call) {
  CloseHandle(PipeArgument(call));
  call.Return(1);
}

void PipeInfo(Call& call) {
  if (call.Int(1) != 0) return call.Fail(Message::InvalidRequestNumber);
  call.Return(call.bds.State<PipeState>().lastError);
}

const PostingBuiltinGroup kPipeBuiltins = {
    {Keyword::PipeClientClose, PipeClientClose},
    {Keyword::PipeClientOpen, PipeClientOpen},
    {Keyword::PipeClientSendRecvData, PipeClientSendRecvData},
    {Keyword::PipeInfo, PipeInfo},
    {Keyword::PipeServerClose, PipeServerClose},
    {Keyword::PipeServerCreate, PipeServerCreate},
    {Keyword::PipeServerRead, PipeServerRead},
    {Keyword::PipeServerWrite, PipeServerWrite},
};

}  // namespace
