// The file helpers: files that cannot be opened or written, whole files as
// bytes and as text lines with foreign line ends, pieces written in turn,
// and the top-level handler.
#include "runtime/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "runtime/numbers.h"
#include "runtime/replace_file.h"
#include "runtime/run_main.h"
#include "support/temp_file.h"

namespace {

// The limit is 1 GiB, far above any input here, so it never decides the outcome of these reads.
constexpr size_t kNoLimit = size_t{1} << 30;

// Every line of `text` as ReadTextLine gives them.
std::vector<std::string> Lines(const std::string& text, size_t limit = kNoLimit) {
  // The loop runs until ReadTextLine returns false, so a last line with no line feed still counts,
  // and empty text gives no lines.
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(in, line, limit, "lines.txt")) lines.push_back(line);
  return lines;
}

}  // namespace

// The temporary file supplies a folder that exists, so only the missing name can make the reads
// fail.
TEST(OpenForReading, MissingFileThrows) {
  TTempFile file("present.txt", std::string_view("x"));
  EXPECT_THROW(OpenForReading(file.Folder() + "/missing.txt"), TRunError);
  EXPECT_THROW(ReadFileBytes(file.Folder() + "/missing.txt", kNoLimit, "a file"), TRunError);
  EXPECT_NO_THROW(OpenForReading(file.Path()));
}

// A file inside a folder that doesn't exist can't be created, and both the plain open and the line
// writer report this as TRunError.
TEST(OpenForWriting, UnwritablePathThrows) {
  TTempFile file("present.txt");
  EXPECT_THROW(OpenForWriting(file.Folder() + "/no_such_dir/x.txt"), TRunError);
  EXPECT_THROW(WriteTextLines(file.Folder() + "/no_such_dir/x.txt", {"a"}), TRunError);
}

// Only a CR directly before an LF is dropped, so "last\rx" keeps its inner CR. A trailing LF adds
// no empty last line, and a NUL stays part of its line.
TEST(ReadTextLine, SplitsAtLineFeedsAndDropsCarriageReturns) {
  EXPECT_EQ(Lines("a b\r\n\r\nlast\rx\nend"), (std::vector<std::string>{"a b", "", "last\rx", "end"}));
  EXPECT_EQ(Lines("one\n"), (std::vector<std::string>{"one"}));
  EXPECT_TRUE(Lines("").empty());
  EXPECT_EQ(Lines(std::string("a\0b\n", 4)), (std::vector<std::string>{std::string("a\0b", 3)}));
}

// A line exactly as long as the limit passes, and "12345" with its CRLF passes a limit of 6. The
// six-byte line against a limit of 5 throws, and the message quotes the limit.
TEST(ReadTextLine, ALineOverTheLimitThrowsNamingIt) {
  EXPECT_EQ(Lines("1234\n12345", 5), (std::vector<std::string>{"1234", "12345"}));
  EXPECT_EQ(Lines("12345\r\n", 6), (std::vector<std::string>{"12345"}));
  try {
    Lines("1234\n123456\n", 5);
    FAIL() << "no throw";
  } catch (const TRunError& e) {
    EXPECT_NE(std::string(e.what()).find("longer than 5 bytes"), std::string::npos) << e.what();
  }
}

// Every line, including the empty one and the last one, gets exactly one LF and no CR.
TEST(WriteTextLines, EndsEveryLineWithALineFeed) {
  TTempFile file("out.txt");
  WriteTextLines(file.Path(), {"1 2", "", "-1"});
  EXPECT_EQ(file.ReadText(), "1 2\n\n-1\n");
}

// Bytes a text reader would treat specially (NUL, LF, CR, 0x1A) come back unchanged. A limit equal
// to the file's size is allowed, and an empty path throws just like a missing file.
TEST(ReadFileBytes, ReadsEveryByteOrThrows) {
  const std::vector<uint8_t> bytes = {0, 0x0A, 0x0D, 0xFF, 0x1A, 0};
  TTempFile file("bytes.bin", bytes);
  EXPECT_EQ(ReadFileBytes(file.Path(), kNoLimit, "a file"), bytes);
  EXPECT_EQ(ReadFileBytes(file.Path(), bytes.size(), "a file"), bytes);
  EXPECT_THROW(ReadFileBytes(file.Folder() + "/missing.bin", kNoLimit, "a file"), TRunError);
  EXPECT_THROW(ReadFileBytes("", kNoLimit, "a file"), TRunError);
}

// An endless stream stops at the limit, and the message says the limit.
TEST(ReadFileBytes, LongerThanTheLimitThrowsNamingIt) {
  // A file of exactly 70000 bytes reads whole at a limit of 70000. At 69999 both the file and
  // /dev/zero throw, and the message names the caller's own description.
  TTempFile file("big.bin", std::vector<uint8_t>(70000, 7));
  EXPECT_EQ(ReadFileBytes(file.Path(), 70000, "a file").size(), 70000u);
  for (const std::string& path : {file.Path(), std::string("/dev/zero")}) {
    try {
      ReadFileBytes(path, 69999, "a test file");
      FAIL() << path;
    } catch (const TRunError& e) {
      EXPECT_NE(std::string(e.what()).find("69999 bytes, the most a test file may hold"), std::string::npos)
          << e.what();
    }
  }
}

// The old, longer content is replaced whole rather than overwritten at its start, so only "abc"
// remains. A zero-length write adds nothing.
TEST(TOutputFile, WritesThePiecesInTurnAndReplacesAnOldFile) {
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

// SameFile compares the files the names reach, not the strings, so a "./" in the path still
// matches. A missing name gives false rather than throwing.
TEST(SameFile, TwoNamesOfOneFile) {
  TTempFile file("a.txt", std::string_view("x"));
  TTempFile other("b.txt", std::string_view("x"));
  EXPECT_TRUE(SameFile(file.Path(), file.Folder() + "/./a.txt"));
  EXPECT_FALSE(SameFile(file.Path(), other.Path()));
  EXPECT_FALSE(SameFile(file.Path(), file.Folder() + "/missing.txt"));
}

// Each output reaches a.txt by a different path: a dot segment, ".." through a real folder, a
// symbolic link and a hard link. Because a.txt is the second input, inputs beyond the first are
// checked too.
TEST(RefuseOutputNamingInput, AnyNameOfAnInputIsRefused) {
  TTempFile file("a.txt", std::string_view("x"));
  const std::string dir = file.Folder();
  std::filesystem::create_symlink(file.Path(), dir + "/link.txt");
  std::filesystem::create_hard_link(file.Path(), dir + "/hard.txt");
  // The folder "sub" must exist for "sub/../a.txt" to lead back to a.txt.
  std::filesystem::create_directories(dir + "/sub");
  TTempFile other("b.txt", std::string_view("x"));
  for (const std::string& output : {file.Path(), dir + "/./a.txt", dir + "/sub/../a.txt", dir + "/link.txt",
                                   dir + "/hard.txt"}) {
    EXPECT_THROW(RefuseOutputNamingInput(output, {other.Path(), file.Path()}), TRunError) << output;
  }
  // A name that doesn't exist yet is allowed, and an empty input name refuses no unrelated output.
  EXPECT_NO_THROW(RefuseOutputNamingInput(dir + "/new.txt", {file.Path()}));
  EXPECT_NO_THROW(RefuseOutputNamingInput(other.Path(), {file.Path(), ""}));
}

// When nothing is thrown, RunMain returns the body's value unchanged.
TEST(RunMain, PassesTheBodysExitCode) {
  EXPECT_EQ(RunMain([] { return 0; }), 0);
  EXPECT_EQ(RunMain([] { return 3; }), 3);
}

// A TRunError from the body gives 217, as does any other thrown value, here an int. The message is
// a single line whose only newline ends it, and it quotes the bad input.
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

// Bytes an input puts into a message (a NUL would end it early) are shown
// escaped, so the line keeps its closing quote.
TEST(RunMain, ControlBytesOfAMessageAreEscaped) {
  ::testing::internal::CaptureStderr();
  // The string is seven bytes long and holds a NUL, an ESC and a DEL. The expected text shows
  // those as \xNN escapes, while the bytes at or above 0x80 pass through as they are.
  RunMain([]() -> int { return ParseInteger(std::string("7\0x\x1B\x7F\xC3\xA9", 7)); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Runtime error 217: \"7\\x00x\\x1B\\x7F\xC3\xA9\" is not a valid integer value\n");
}
