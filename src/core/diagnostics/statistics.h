// The engine's counters and tables, as IntControl 77 and the trace's internal info dump report them.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/bds.h"

// The requests that areas answer. What is still available is worked out from what is in use.
enum class Statistic {
  OpenFiles = 20,
  BinaryBuffers = 30,
  Extenders = 40,
  ExtenderPaths = 42,
  ComObjects = 60,
  ComObjectList = 62,
  ComReferences = 63,
  DdeConversations = 110,
};

// Gives either a count or a list.
struct StatisticSource {
  using Counter = int(BDS&, int parameter);
  using Lister = std::vector<std::string>(BDS&);

  constexpr StatisticSource() = default;
  constexpr StatisticSource(Statistic which, Counter* counter) : request(which), count(counter) {}
  constexpr StatisticSource(Statistic which, Lister* lister) : request(which), list(lister) {}

  Statistic request{};
  Counter* count = nullptr;
  Lister* list = nullptr;
};

// An area declares its sources with one of these at namespace scope.
struct StatisticsGroup {
  StatisticsGroup(std::initializer_list<StatisticSource> sources);
};

// Bare is a decimal number or a tab-separated list; Readable is lines with a label.
enum class ReportForm { Bare, Readable };

// Nothing for an unknown request.
std::optional<std::string> EngineStatsReport(BDS& bds, int request, int parameter, ReportForm form);
