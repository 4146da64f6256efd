// The DDE client: up to ten conversations of an instance, all in 8-bit text.
#include <windows.h>

#include <ddeml.h>

#include <mutex>

#include "base/owners.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/statistics.h"
#include "core/language/call.h"

namespace {

constexpr int kChannelCount = 10;

// A name as the DDE library wants it.
class DdeName {
 public:
  DdeName(DWORD instance, CText<char> text)
      : instance_(instance), handle_(DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI)) {}
  DdeName(const DdeName&) = delete;
  ~DdeName() {
    if (handle_) DdeFreeStringHandle(instance_, handle_);
  }

  HSZ Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  DWORD instance_;
  HSZ handle_;
};

// The library's callback is told only the conversation, so the clients of all instances form a list.
class DdeClient : public AreaState {
 public:
  DdeClient() {
    const std::lock_guard lock(listMutex_);
    next_ = std::exchange(first_, this);
  }

  ~DdeClient() override {
    for (HCONV& channel : channels) {
      if (channel) DdeDisconnect(std::exchange(channel, nullptr));
    }
    if (instance) DdeUninitialize(instance);
    const std::lock_guard lock(listMutex_);
    DdeClient** link = &first_;
    while (*link != this) link = &(*link)->next_;
    *link = next_;
  }

  // The client of this thread that holds the conversation, or null.
  static DdeClient* Holding(HCONV conversation) {
    const std::lock_guard lock(listMutex_);
    DdeClient* client = first_;
    while (client && (client->thread_ != GetCurrentThreadId() || !client->Find(conversation))) client = client->next_;
    return client;
  }

  // Frees the channels that their servers have ended, of which Wine does not tell the callback.
  DdeClient& Refreshed() {
    for (HCONV& channel : channels) {
      CONVINFO info{.cb = sizeof info};
      if (channel && !(DdeQueryConvInfo(channel, QID_SYNC, &info) && (info.wStatus & ST_CONNECTED))) channel = nullptr;
    }
    return *this;
  }

  // The null conversation finds the first free channel.
  HCONV* Find(HCONV conversation) {
    const auto found = std::ranges::find(channels, conversation);
    return found == channels.end() ? nullptr : &*found;
  }

  BDS* owner = nullptr;
  DWORD instance = 0;
  int timeout = 3000;
  std::array<HCONV, kChannelCount> channels{};

 private:
  static inline std::mutex listMutex_;
  static inline DdeClient* first_ = nullptr;
  DdeClient* next_;
  const DWORD thread_ = GetCurrentThreadId();
};

}  // namespace

ORN_API HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA, ULONG_PTR,
                                         ULONG_PTR) {
  DdeClient* client = conversation ? DdeClient::Holding(conversation) : nullptr;
  if (client && type == XTYP_DISCONNECT) *client->Find(conversation) = nullptr;
  if (client && type == XTYP_XACT_COMPLETE) {
    BDS& bds = *client->owner;
    CatchOutOfMemory(bds, [&] {
      EngineMessageBox(bds, bds.host.window, "XTYP_XACT_COMPLETE we shoudnt be here", "DEBUG", MB_SETFOREGROUND);
    });
  }
  return nullptr;
}

namespace {

void Initiate(Call& call) {
  constexpr DWORD kFilters =
      APPCMD_CLIENTONLY | CBF_SKIP_CONNECT_CONFIRMS | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
  auto& client = call.bds.State<DdeClient>();
  client.owner = &call.bds;
  if (!client.instance && DdeInitializeA(&client.instance, ClientCallback, kFilters, 0) != DMLERR_NO_ERROR) {
    return call.Fail(Message::DdeReqNullHandleReturned);
  }
  HCONV* channel = client.Refreshed().Find(nullptr);
  if (!channel) return call.Fail(Message::DdeInitiateTooManyDdeConversations);
  const DdeName application(client.instance, call.Text<char>(1)), topic(client.instance, call.Text<char>(2));
  if (!application || !topic) return call.Fail(Message::DdeInitiateCreateStringFailure);
  *channel = DdeConnect(client.instance, application.Get(), topic.Get(), nullptr);
  if (*channel) call.Return(channel - client.channels.data() + 1);
}

// The open channel that argument 1 names; else null, with the error word set.
HCONV* RequireChannel(const Call& call, Message notOpen = Message::DdeInitiateBadChannelNumber) {
  if (call.Int(1) < 1 || call.Int(1) > kChannelCount) return Fail(call.bds, Message::DdeReqBadChannelNumber);
  HCONV* channel = &call.bds.State<DdeClient>().Refreshed().channels[call.Int(1) - 1];
  return *channel ? channel : Fail(call.bds, notOpen);
}

// A poke and a request name their item in argument 2. Null when the server refuses, and when the error word is set.
HDDEDATA Transact(const Call& call, UINT type, std::optional<CText<char>> data = {}) {
  const HCONV* channel = RequireChannel(call);
  if (!channel) return nullptr;
  const auto& client = call.bds.State<DdeClient>();
  std::optional<DdeName> item;
  if (type != XTYP_EXECUTE && !item.emplace(client.instance, call.Text<char>(2))) {
    return Fail(call.bds, Message::DdeReqCreateStringFailed);
  }
  auto* bytes = data ? reinterpret_cast<BYTE*>(const_cast<char*>(data->c_str())) : nullptr;
  return DdeClientTransaction(bytes, data ? static_cast<DWORD>(data->size() + 1) : 0, *channel,
                              item ? item->Get() : nullptr, CF_TEXT, type, client.timeout, nullptr);
}

void Request(Call& call) {
  const Owned<HDDEDATA, DdeFreeDataHandle> data(Transact(call, XTYP_REQUEST));
  if (!data) return call.Return("***NACK***");
  DWORD size = 0;
  const BYTE* bytes = DdeAccessData(data.Get(), &size);
  if (!bytes) return call.Fail(Message::DdeReqGlobalLockFailed);
  const Finally unaccess([&] { DdeUnaccessData(data.Get()); });
  call.Return(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

void Poke(Call& call) { call.Return(Transact(call, XTYP_POKE, call.Text<char>(3)) != nullptr); }

void Execute(Call& call) { call.Return(Transact(call, XTYP_EXECUTE, call.Text<char>(2)) != nullptr); }

void Terminate(Call& call) {
  HCONV* channel = RequireChannel(call, Message::DdeTerminateChannelNotOpen);
  if (channel) DdeDisconnect(std::exchange(*channel, nullptr));
  call.Return(call.bds.error != Message::DdeTerminateChannelNotOpen);
}

void SetTimeout(Call& call) { call.Return(std::exchange(call.bds.State<DdeClient>().timeout, call.Int(1))); }

int CountConversations(BDS& bds, int) {
  return kChannelCount - static_cast<int>(std::ranges::count(bds.State<DdeClient>().Refreshed().channels, nullptr));
}

const PostingBuiltinGroup kDdeBuiltins = {
    {Keyword::DdeExecute, Execute}, {Keyword::DdeInitiate, Initiate},   {Keyword::DdePoke, Poke},
    {Keyword::DdeRequest, Request}, {Keyword::DdeTerminate, Terminate}, {Keyword::DdeTimeout, SetTimeout},
};
const StatisticsGroup kDdeStatistics = {{Statistic::DdeConversations, CountConversations}};

}  // namespace
