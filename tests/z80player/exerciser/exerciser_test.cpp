// zexdoc and zexall, the classic instruction exercisers, run to their end.
// Each prints one line per instruction group, ending in "OK" or in an
// "ERROR" with the CRCs. zexdoc checks the documented flags and must pass
// every group; zexall checks all flags, and the groups listed below differ
// from a real Z80 because of the rules this processor follows on purpose.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/cpm_harness.h"

namespace {

// zexdoc runs about 5.8 billion instructions; twice that is a hang.
constexpr uint64_t kInstructionLimit = 12'000'000'000ULL;
constexpr char kGroupEnd[] = "..";

struct TGroupResult {
  std::string name;
  bool passed;
};

// The group lines of the output: the name before the run of dots, and
// whether the line ends in "OK".
std::vector<TGroupResult> GroupResults(const std::string& output) {
  std::vector<TGroupResult> groups;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::erase(line, '\r');  // the error lines end in LF CR, the others in CR LF
    const size_t dots = line.find(kGroupEnd);
    if (dots == std::string::npos) continue;
    const bool ok = line.size() >= 2 && line.compare(line.size() - 2, 2, "OK") == 0;
    groups.push_back({line.substr(0, dots), ok});
  }
  return groups;
}

TCpmRun RunExerciser(const char* file) {
  const std::vector<uint8_t> program = ReadBinaryFile(std::string(AYT_Z80_FILES_DIR) + "/" + file);
  EXPECT_FALSE(program.empty()) << file;
  TCpmRun run = RunCpmProgram(program, kInstructionLimit);
  EXPECT_TRUE(run.Finished) << run.Output;
  EXPECT_NE(run.Output.find("Tests complete"), std::string::npos) << run.Output;
  return run;
}

TEST(Z80Exerciser, ZexdocPassesEveryGroup) {
  const TCpmRun run = RunExerciser("zexdoc.com");
  const std::vector<TGroupResult> groups = GroupResults(run.Output);
  EXPECT_FALSE(groups.empty());
  for (const TGroupResult& g : groups) EXPECT_TRUE(g.passed) << g.name;
}

TEST(Z80Exerciser, ZexallFailsOnlyWhereTheFlagRulesDepartFromTheChip) {
  // Group -> the rule that makes its undocumented flags differ. "ldd<r> (1)"
  // runs LDD too, but with its operands the kept bits 5 and 3 equal the ones
  // a real Z80 derives, so it passes.
  const std::map<std::string, std::string> expectedFailures = {
      {"bit n,(<ix,iy>+1)", "BIT keeps S, P/V and bits 5 and 3 instead of deriving them"},
      {"bit n,<b,c,d,e,h,l,(hl),a>", "BIT keeps S, P/V and bits 5 and 3 instead of deriving them"},
      {"ldd<r> (2)", "LDI/LDD/LDIR/LDDR keep bits 5 and 3"},
      {"ldi<r> (1)", "LDI/LDD/LDIR/LDDR keep bits 5 and 3"},
      {"ldi<r> (2)", "LDI/LDD/LDIR/LDDR keep bits 5 and 3"},
  };
  const TCpmRun run = RunExerciser("zexall.com");
  const std::vector<TGroupResult> groups = GroupResults(run.Output);
  EXPECT_FALSE(groups.empty());
  for (const TGroupResult& g : groups) {
    const auto rule = expectedFailures.find(g.name);
    if (rule == expectedFailures.end()) {
      EXPECT_TRUE(g.passed) << g.name;
    } else {
      EXPECT_FALSE(g.passed) << g.name << " was expected to fail: " << rule->second;
    }
  }
  for (const auto& [name, rule] : expectedFailures) {
    bool seen = false;
    for (const TGroupResult& g : groups) seen = seen || g.name == name;
    EXPECT_TRUE(seen) << name;
  }
}

}  // namespace
