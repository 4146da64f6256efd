#include "core/diagnostics/statistics.h"

#include "base/item_list.h"
#include "base/number_text.h"
#include "core/diagnostics/call_stack.h"
#include "core/language/functions.h"

namespace {

constexpr int kHighestRequest = 111;
constexpr int kStackListing = 72;
constexpr int kFileSlots = 128;
constexpr int kBufferSlots = 128;
constexpr int kExtenderSlots = 10;
constexpr int kExtenderFunctionSlots = 501;
constexpr int kDdeChannels = 10;
constexpr int kNoFixedLimit = -1;

constinit std::array<StatisticSource, kHighestRequest + 1> areaSources{};

struct Query {
  BDS& bds;
  int parameter;
  ReportForm form;
};

using Items = std::vector<std::string>;
using Counter = int64_t(const Query&);

template <Statistic Which>
int64_t AreaCount(const Query& query) {
  const auto count = areaSources[static_cast<int>(Which)].count;
  return count ? count(query.bds, query.parameter) : 0;
}

template <Statistic Which>
Items AreaList(const Query& query) {
  const auto list = areaSources[static_cast<int>(Which)].list;
  return list ? list(query.bds) : Items();
}

template <int Capacity, Counter Used>
int64_t Available(const Query& query) {
  return Capacity - Used(query);
}

int64_t HeapBytes(const Query& query) { return static_cast<int64_t>(query.bds.heap.CommittedBytes()); }
int64_t Depth(const Query& query) { return query.bds.structures.Depth(); }
int64_t CallDepth(const Query& query) { return query.bds.run.callNesting; }
int64_t Functions(const Query& query) { return std::ssize(query.bds.functions); }
int64_t ExtenderFunctions(const Query& query) { return std::ssize(query.bds.names.ExtenderRows()); }
int64_t Unlimited(const Query&) { return kNoFixedLimit; }

int64_t UsedVariableSlots(const Query& query) {
  return std::ranges::count_if(query.bds.Variables().Records(),
                               [](const VariableRecord& variable) { return variable.cell.flags != ORN_UNDEFINED; });
}

int64_t FreeVariableSlots(const Query& query) { return query.bds.Variables().Capacity() - UsedVariableSlots(query); }

Items VariableNames(const Query& query) {
  Items names;
  for (const VariableRecord& variable : query.bds.Variables().Records()) {
    if (variable.cell.flags != ORN_UNDEFINED && variable.name[0]) names.emplace_back(variable.name);
  }
  return names;
}

Items FunctionNames(const Query& query) {
  Items names;
  for (const auto& function : query.bds.functions) names.push_back(query.bds.symbols.Name(function->name));
  return names;
}

Items Frames(const Query& query) {
  return StackRows(query.bds, query.form == ReportForm::Readable ? StackForm::Display : StackForm::Tabbed);
}

Items KeywordRows(const Query& query, std::span<const KeywordEntry> rows) {
  const char gap = query.form == ReportForm::Readable ? ' ' : '\xFF';
  Items items;
  for (const KeywordEntry& row : rows) {
    items.push_back(Format("%d%c%d%c%016llX%c%X%c%d%c", row.id, gap, row.kind, gap, row.argumentTypes, gap, row.counts,
                           gap, row.nameLength, gap)
                        .append(RowName(row)));
  }
  return items;
}

Items BuiltinRows(const Query& query) { return KeywordRows(query, query.bds.names.BuiltinRows()); }
Items HostRows(const Query& query) { return KeywordRows(query, query.bds.names.HostRows()); }
Items ExtenderRows(const Query& query) { return KeywordRows(query, query.bds.names.ExtenderRows()); }

struct CountReport {
  int request;
  const char* label;
  Counter* count;
};

struct ListReport {
  int request;
  const char* label;
  Items (*list)(const Query&);
};

using enum Statistic;

constexpr CountReport kCounts[] = {
    {0, "Total memory allocated for strings, in bytes", HeapBytes},
    {10, "Number of variables assigned", UsedVariableSlots},
    {11, "Number of variable slots available", FreeVariableSlots},
    {20, "Number of files open", AreaCount<OpenFiles>},
    {21, "Number of file slots available", Available<kFileSlots, AreaCount<OpenFiles>>},
    {30, "Number of binary buffers open", AreaCount<BinaryBuffers>},
    {31, "Number of binary buffer slots available", Available<kBufferSlots, AreaCount<BinaryBuffers>>},
    {40, "Number of extenders loaded", AreaCount<Extenders>},
    {41, "Number of extender slots available", Available<kExtenderSlots, AreaCount<Extenders>>},
    {50, "Number of extender functions loaded", ExtenderFunctions},
    {51, "Number of extender function slots available", Available<kExtenderFunctionSlots, ExtenderFunctions>},
    {60, "Number of OLE objects open", AreaCount<ComObjects>},
    {61, "Number of OLE object slots available", Unlimited},
    {63, "Reference count of specified OLE object", AreaCount<ComReferences>},
    {70, "Current structure depth", Depth},
    {71, "Current structure slots remaining", Available<StructureStack::kMaxDepth + 1, Depth>},
    {80, "Current Call level depth", CallDepth},
    {90, "Number of UDF's defined", Functions},
    {91, "Number of UDF slots available", Available<kMaxFunctions, Functions>},
    {110, "Number of DDE conversations open", AreaCount<DdeConversations>},
    {111, "Number of DDE conversations available", Available<kDdeChannels, AreaCount<DdeConversations>>},
};

constexpr ListReport kLists[] = {
    {12, "List of variables assigned", VariableNames},
    {42, "List of extenders loaded", AreaList<ExtenderPaths>},
    {62, "List of OLE objects", AreaList<ComObjectList>},
    {kStackListing, "List of structure stack info", Frames},
    {100, "List of ORN function table entries", BuiltinRows},
    {101, "List of parent application function table entries", HostRows},
    {102, "List of loaded extender function table entries", ExtenderRows},
    {103, "List of UDF's", FunctionNames},
};

}  // namespace

StatisticsGroup::StatisticsGroup(std::initializer_list<StatisticSource> sources) {
  for (const StatisticSource& source : sources) areaSources[static_cast<int>(source.request)] = source;
}

std::optional<std::string> EngineStatsReport(BDS& bds, int request, int parameter, ReportForm form) {
  const Query query{bds, parameter, form};
  if (const auto report = std::ranges::find(kCounts, request, &CountReport::request); report != std::end(kCounts)) {
    const std::string count = IntToText(report->count(query));
    return form == ReportForm::Bare ? count : Format("%s: %s\r\n", report->label, count.c_str());
  }

  const auto report = std::ranges::find(kLists, request, &ListReport::request);
  if (report == std::end(kLists)) return std::nullopt;
  const Items items = report->list(query);
  if (form == ReportForm::Bare) return JoinItems<char>(items, request == kStackListing ? "\n" : "\t");
  std::string text = Format("%s:\r\n\r\n", report->label);
  for (const std::string& item : items) text.append(item).append("\r\n");
  return text;
}
