// The failure helpers: strict number conversion, files that cannot be
// opened, text lines with foreign line ends, and the top-level handler.
#include <gtest/gtest.h>

#include "core/run_main.h"
#include "core/runtime_error.h"
#include "support/temp_file.h"

// ParseInteger accepts only decimal digits with an optional leading minus. Leading zeros and "-0"
// are allowed, and both int32 limits parse exactly, so 2147483647 and INT32_MIN come back
// unchanged.
TEST(ParseInteger, AcceptsDecimalWithOptionalMinus) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0}, {"7", 7}, {"-2", -2}, {"0012", 12}, {"-0", 0},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"65535", 65535},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseInteger(text), value) << text;
}

// Surrounding spaces, a trailing carriage return, a plus sign, hex prefixes, stray characters and
// any value one past the int32 range all raise TRunError; nothing is trimmed or clamped.
TEST(ParseInteger, RejectsAnythingElse) {
  for (const char* text : {"", "-", " 1", "1 ", "1\r", "+1", "1a", "0x10", "$10", "--1", "1-",
                           "2147483648", "-2147483649", "99999999999999999999"}) {
    EXPECT_THROW(ParseInteger(text), TRunError) << '"' << text << '"';
  }
}

// The temporary file supplies a folder that exists, so only the file name is missing; both the
// stream opener and the line reader throw for it.
TEST(OpenForReading, MissingFileThrows) {
  TTempFile file("present.txt", std::string_view("x"));
  EXPECT_THROW(OpenForReading(file.Folder() + "/missing.txt"), TRunError);
  EXPECT_THROW(ReadTextLines(file.Folder() + "/missing.txt"), TRunError);
  EXPECT_NO_THROW(OpenForReading(file.Path()));
}

// A path through a directory that does not exist cannot be opened, and WriteTextLines reports the
// failure the same way.
TEST(OpenForWriting, UnwritablePathThrows) {
  TTempFile file("present.txt");
  EXPECT_THROW(OpenForWriting(file.Folder() + "/no_such_dir/x.txt"), TRunError);
  EXPECT_THROW(WriteTextLines(file.Folder() + "/no_such_dir/x.txt", {"a"}), TRunError);
}

// Lines split at line feeds only, and a carriage return just before a feed is dropped, while
// "last\rx" keeps its lone one. A final line without a feed still counts, a trailing feed adds no
// empty line, and an empty file gives no lines.
TEST(ReadTextLines, SplitsAtLineFeedsAndDropsCarriageReturns) {
  TTempFile file("lines.txt", std::string_view("a b\r\n\r\nlast\rx\nend"));
  EXPECT_EQ(ReadTextLines(file.Path()), (std::vector<std::string>{"a b", "", "last\rx", "end"}));
  file.Write({'o', 'n', 'e', '\n'});
  EXPECT_EQ(ReadTextLines(file.Path()), (std::vector<std::string>{"one"}));
  file.Write({});
  EXPECT_TRUE(ReadTextLines(file.Path()).empty());
}

// Every line, empty or last, gets exactly one "\n" after it.
TEST(WriteTextLines, EndsEveryLineWithALineFeed) {
  TTempFile file("out.txt");
  WriteTextLines(file.Path(), {"1 2", "", "-1"});
  EXPECT_EQ(file.ReadText(), "1 2\n\n-1\n");
}

TEST(RunMain, PassesTheBodysExitCode) {
  EXPECT_EQ(RunMain([] { return 0; }), 0);
  EXPECT_EQ(RunMain([] { return 3; }), 3);
}

// A TRunError and a thrown non-exception value both end in exit code 217 and a message on stderr;
// for the error, that message is a single newline-terminated line naming the rejected text.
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
