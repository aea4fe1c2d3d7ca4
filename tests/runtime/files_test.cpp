// The file helpers: files that cannot be opened or written, whole files as
// bytes and as text lines with foreign line ends, pieces written in turn,
// and the top-level handler.
#include "runtime/files.h"

#include <gtest/gtest.h>

#include "runtime/numbers.h"
#include "runtime/run_main.h"
#include "support/temp_file.h"

TEST(OpenForReading, MissingFileThrows) {
  TTempFile file("present.txt", std::string_view("x"));
  EXPECT_THROW(OpenForReading(file.Folder() + "/missing.txt"), TRunError);
  EXPECT_THROW(ReadTextLines(file.Folder() + "/missing.txt"), TRunError);
  EXPECT_NO_THROW(OpenForReading(file.Path()));
}

TEST(OpenForWriting, UnwritablePathThrows) {
  TTempFile file("present.txt");
  EXPECT_THROW(OpenForWriting(file.Folder() + "/no_such_dir/x.txt"), TRunError);
  EXPECT_THROW(WriteTextLines(file.Folder() + "/no_such_dir/x.txt", {"a"}), TRunError);
}

TEST(ReadTextLines, SplitsAtLineFeedsAndDropsCarriageReturns) {
  TTempFile file("lines.txt", std::string_view("a b\r\n\r\nlast\rx\nend"));
  EXPECT_EQ(ReadTextLines(file.Path()), (std::vector<std::string>{"a b", "", "last\rx", "end"}));
  file.Write({'o', 'n', 'e', '\n'});
  EXPECT_EQ(ReadTextLines(file.Path()), (std::vector<std::string>{"one"}));
  file.Write({});
  EXPECT_TRUE(ReadTextLines(file.Path()).empty());
}

TEST(WriteTextLines, EndsEveryLineWithALineFeed) {
  TTempFile file("out.txt");
  WriteTextLines(file.Path(), {"1 2", "", "-1"});
  EXPECT_EQ(file.ReadText(), "1 2\n\n-1\n");
}

TEST(ReadFileBytes, ReadsEveryByteOrThrows) {
  const std::vector<uint8_t> bytes = {0, 0x0A, 0x0D, 0xFF, 0x1A, 0};
  TTempFile file("bytes.bin", bytes);
  EXPECT_EQ(ReadFileBytes(file.Path()), bytes);
  EXPECT_THROW(ReadFileBytes(file.Folder() + "/missing.bin"), TRunError);
}

TEST(TOutputFile, WritesThePiecesInTurnAndEmptiesAnOldFile) {
  TTempFile file("out.raw", std::string_view("an older and longer content"));
  TOutputFile out(file.Path());
  const uint8_t first[] = {'a', 'b'};
  const uint8_t second[] = {'c'};
  out.Write(first, sizeof first);
  out.Write(second, 0);
  out.Write(second, sizeof second);
  out.Finish();
  EXPECT_EQ(file.ReadText(), "abc");
  EXPECT_THROW(TOutputFile(file.Folder() + "/no_such_dir/x.raw"), TRunError);
}

TEST(SameFile, TwoNamesOfOneFile) {
  TTempFile file("a.txt", std::string_view("x"));
  TTempFile other("b.txt", std::string_view("x"));
  EXPECT_TRUE(SameFile(file.Path(), file.Folder() + "/./a.txt"));
  EXPECT_FALSE(SameFile(file.Path(), other.Path()));
  EXPECT_FALSE(SameFile(file.Path(), file.Folder() + "/missing.txt"));
}

TEST(RunMain, PassesTheBodysExitCode) {
  EXPECT_EQ(RunMain([] { return 0; }), 0);
  EXPECT_EQ(RunMain([] { return 3; }), 3);
}

TEST(RunMain, UncaughtFailureGives217AndOneLine) {
  ::testing::internal::CaptureStderr();
  const int code = RunMain([]() -> int { return ParseInteger("x1"); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 217);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1);
  EXPECT_NE(err.find("x1"), std::string::npos);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain([]() -> int { throw 5; }), 217);
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
}
