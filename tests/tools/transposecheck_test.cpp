// The transposition check: the worked examples, the field rules, the table
// lines that end every output, and the program's failures (exit 217, no
// output file).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>

#include "core/notetables.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"
#include "tools/transposecheck.h"

namespace {

std::string Check(const std::string& line) {
  auto scratch = std::make_unique<TPattern>();
  const auto result = CheckTestLine(line, *scratch);
  return result ? *result : "<skipped>";
}

constexpr size_t kTableLines = 1024;

}  // namespace

TEST(TransposeCheck, WorkedExamples) {
  const std::pair<const char*, const char*> cases[] = {
      // Only the note that is present moves.
      {"0 12 0 0 0 0 36 -1 -2 0 7", "0 48 -1 -2"},
      // A note that would pass 95 stays.
      {"0 10 0 0 0 0 90 90 1 0 7", "0 90 90 11"},
      // Saw-tooth on channel C, period 24 in table 0: note 48 + 12 = 60,
      // period Trunc(194 / 16 + 0.5) = 12.
      {"0 12 24 0 0 8 0 0 0 1 0", "12 0 0 0"},
      // No saw-tooth or triangle shape on the row: the period stays.
      {"0 12 24 15 0 15 1 2 3 1 7", "24 13 14 15"},
  };
  for (const auto& [line, result] : cases) EXPECT_EQ(Check(line), result) << line;
}

TEST(TransposeCheck, FieldRules) {
  const std::pair<const char*, const char*> cases[] = {
      // The mask picks the channels: bit 0 A, bit 1 B, bit 2 C.
      {"0 1 0 0 0 0 10 20 30 0 5", "0 11 20 31"},
      {"0 1 0 0 0 0 10 20 30 0 2", "0 10 21 30"},
      {"0 -11 0 0 0 0 10 20 30 0 -1", "0 10 9 19"},
      // Only "1" moves the envelope period.
      {"0 12 24 0 0 8 0 0 0 01 0", "24 0 0 0"},
      {"0 12 24 0 0 8 0 0 0 yes 0", "24 0 0 0"},
      // Values are cut to the width of their cell.
      {"0 0 65560 0 0 0 128 255 -129 0 0", "24 -128 -1 127"},
      // Fields behind field 10 are ignored.
      {"0 1 0 0 0 0 5 5 5 0 7 x y", "0 6 6 6"},
      // The transposed envelope note must stay within 0..107.
      {"0 100 24 0 0 8 0 0 0 1 0", "24 0 0 0"},
      // A huge delta moves nothing and does not overflow.
      {"0 2147483647 24 0 0 8 5 5 5 1 7", "24 5 5 5"},
  };
  for (const auto& [line, result] : cases) EXPECT_EQ(Check(line), result) << line;
}

TEST(TransposeCheck, BlankLinesAreSkipped) {
  EXPECT_EQ(Check(""), "<skipped>");
  EXPECT_EQ(Check(" \t "), "<skipped>");
}

TEST(TransposeCheck, TableOutsideZeroToThreeIsTableThree) {
  for (const char* table : {"4", "7", "1000"}) {
    for (const char* rest : {" 12 24 0 0 8 0 0 0 1 0", " -5 200 0 10 0 0 0 0 1 0", " 3 1 8 0 0 0 0 0 1 0"}) {
      EXPECT_EQ(Check(std::string(table) + rest), Check(std::string("3") + rest)) << table << rest;
    }
  }
  // A negative table has no envelope note at all: the period stays.
  EXPECT_EQ(Check("-1 12 24 0 0 8 0 0 0 1 0"), "24 0 0 0");
}

TEST(TransposeCheck, MalformedLinesThrow) {
  for (const char* line : {"0 12  0 0 0 0 36 -1 -2 0 7", "0 12 0 0 0 0 36 -1 -2 0", " 0 12 0 0 0 0 36 -1 -2 0 7",
                           "0 12 0 0 0 0 36 -1 -2 0 x", "0 12 0 0 0 0 C-4 -1 -2 0 7", "0 12 0 0 0 0 36 -1 -2 0 7\r"}) {
    EXPECT_THROW(Check(line), TRunError) << line;
  }
}

TEST(TransposeCheck, SplitAtBlanks) {
  EXPECT_EQ(SplitAtBlanks("a b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitAtBlanks(" a  b "), (std::vector<std::string>{"", "a", "", "b", ""}));
  EXPECT_EQ(SplitAtBlanks(""), (std::vector<std::string>{""}));
  EXPECT_EQ(SplitAtBlanks("a\tb"), (std::vector<std::string>{"a\tb"}));
}

TEST(TransposeCheck, OutputEndsWithTheTableLines) {
  const auto out = RunTransposeCheck({"0 12 0 0 0 0 36 -1 -2 0 7", "", "0 10 0 0 0 0 90 90 1 0 7"});
  ASSERT_EQ(out.size(), 2 + kTableLines);
  EXPECT_EQ(out[0], "0 48 -1 -2");
  EXPECT_EQ(out[1], "0 90 90 11");
  EXPECT_EQ(out[2], "-1");                   // period 0 of table 0
  EXPECT_EQ(out[2 + 12], "48");              // table 0, period 12
  EXPECT_EQ(out[2 + 24], "36");              // table 0, period 24
  EXPECT_EQ(out[2 + 255], "-1");             // table 0, period 255: lookup 7, minus 12
  for (int t = 0; t < 4; ++t) {
    for (int p = 0; p < 256; ++p) {
      ASSERT_EQ(out[2 + 256 * t + p], std::to_string(EnvelopePeriodToNote(p, t))) << t << ' ' << p;
    }
  }
  EXPECT_EQ(RunTransposeCheck({}).size(), kTableLines);
}

namespace {
int RunProgram(const std::string& args, const std::string& stderrPath) {
  const std::string command = std::string(AYT_BIN_DIR) + "/transposecheck " + args + " 2>" + stderrPath;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(TransposeCheckProgram, ReadsForeignLineEndsAndWritesTheResults) {
  TTempFile input("in.txt", std::string_view("0 12 0 0 0 0 36 -1 -2 0 7\r\n\r\n0 12 24 0 0 8 0 0 0 1 0\r\n"));
  TTempFile output("out.txt");
  TTempFile errors("err.txt");
  EXPECT_EQ(RunProgram(input.Path() + " " + output.Path(), errors.Path()), 0);
  const std::string text = output.ReadText();
  EXPECT_EQ(text.substr(0, 23), "0 48 -1 -2\n12 0 0 0\n-1\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(2 + kTableLines));
  EXPECT_EQ(errors.ReadText(), "");
}

TEST(TransposeCheckProgram, FailuresExit217WithoutOutput) {
  TTempFile doubled("in.txt", std::string_view("0 12 0 0 0 0 36 -1 -2 0 7\n0 12  0 0 0 0 36 -1 -2 0 7\n"));
  TTempFile shortLine("short.txt", std::string_view("0 12 0\n"));
  TTempFile output("out.txt");
  TTempFile errors("err.txt");
  for (const std::string& args : {doubled.Path() + " " + output.Path(), shortLine.Path() + " " + output.Path(),
                                  output.Folder() + "/missing.txt " + output.Path(), std::string()}) {
    EXPECT_EQ(RunProgram(args, errors.Path()), 217) << args;
    EXPECT_FALSE(std::filesystem::exists(output.Path())) << args;
    const std::string err = errors.ReadText();
    EXPECT_FALSE(err.empty()) << args;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args;
  }
}
