#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

// A name as a small number. None is the empty name.
enum class Symbol : uint32_t { None };

class SymbolTable {
 public:
  SymbolTable() { Intern(""); }

  Symbol Intern(std::string_view name) {
    if (const auto known = symbols_.find(name); known != symbols_.end()) return known->second;
    const auto symbol = static_cast<Symbol>(names_.size());
    symbols_.emplace(names_.emplace_back(name), symbol);
    return symbol;
  }

  // None for a name that was never interned.
  Symbol Find(std::string_view name) const {
    const auto known = symbols_.find(name);
    return known == symbols_.end() ? Symbol::None : known->second;
  }

  const std::string& Name(Symbol symbol) const { return names_[static_cast<size_t>(symbol)]; }

 private:
  std::deque<std::string> names_;
  std::unordered_map<std::string_view, Symbol> symbols_;
};
