// The makers of fuzz cases. Each writes the files that its case needs into the current folder and gives the script.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/random.h"

// Scripts of the repository (its folders tests and examples), sorted by their path, so that a seed means the same case
// on every machine with the same tree.
class Corpus {
 public:
  explicit Corpus(const std::filesystem::path& folder);
  const std::vector<std::string>& Scripts() const { return scripts_; }
  // Words, numbers, texts and operators that occur in the scripts.
  const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  std::vector<std::string> scripts_;
  std::vector<std::string> tokens_;
};

enum class CaseKind { Script, Builtins, Menu, Dialog, Csv, IconsAndVersions, Count };
const char* KindName(CaseKind kind);

struct FuzzCase {
  CaseKind kind;
  std::vector<std::string> runs;  // scripts run one after the other on one instance, which keeps their variables
  std::string menu;               // the menu file, for a menu case
};

// The pieces of a script between the lines that expect an error, which run one after the other as the test runner
// runs them.
std::vector<std::string> Pieces(const std::string& script);

FuzzCase MakeCase(Random& random, const Corpus& corpus, const std::filesystem::path& seeds);

// The pieces, for the makers and their tests.
std::string MutateScript(Random& random, const Corpus& corpus, const std::string& script);
std::vector<std::string> BoundaryCalls(Random& random, int calls);
std::string Mutate(Random& random, std::string bytes, int changes);
// Makes every IntControl request that the allowed list leaves out unreachable.
std::string GuardIntControl(std::string script);
