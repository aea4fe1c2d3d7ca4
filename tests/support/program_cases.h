// Program runs as a table: the files a folder holds before, the command
// line, the exit code, and every file the folder holds afterwards with its
// bytes. Used to show that no input or earlier output is destroyed, that no
// temporary file is left, and that a failure leaves the old files as they
// were.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/run_program.h"
#include "support/temp_file.h"

using TFolderFiles = std::map<std::string, std::string>;
// What a folder in the folder reads as.
inline const std::string kFolder = "<folder>";

// A disk that fills up: a file-size limit of `bytes` (rounded to 512-byte
// blocks) for the program, whose writes beyond it then fail (the signal the
// limit sends is ignored, as a full disk sends none).
inline std::string FileSizeLimit(int bytes) {
  return "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512);
}

struct TProgramCase {
  std::string Program;
  std::string Args;           // quoted as needed
  TFolderFiles Before;
  TFolderFiles Links;         // symbolic links made before: name -> target
  std::string Setup;          // shell commands before the run, if any
  int Code = 0;
  std::string ErrHas;         // a text standard error holds ("" for any)
  TFolderFiles After;         // every file afterwards (through links); "*" matches any bytes
};

inline TFolderFiles ReadFolder(const std::string& dir) {
  TFolderFiles files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files[e.path().filename().string()] = e.is_directory() ? kFolder : ReadAll(e.path());
  }
  return files;
}

inline void ExpectProgramCase(const TProgramCase& c) {
  SCOPED_TRACE(c.Program + " " + c.Args + (c.Setup.empty() ? "" : " [" + c.Setup + "]"));
  TTempFile work("x");
  const std::string dir = work.Folder();
  for (const auto& [name, bytes] : c.Before) TTempFile::WriteAt(dir + "/" + name, bytes);
  for (const auto& [name, target] : c.Links) std::filesystem::create_symlink(target, dir + "/" + name);
  const TRun run = RunProgram(c.Program, dir, c.Args, c.Setup);
  EXPECT_EQ(run.Code, c.Code) << run.Err;
  EXPECT_NE(run.Err.find(c.ErrHas), std::string::npos) << run.Err;
  const TFolderFiles after = ReadFolder(dir);
  std::string names;
  for (const auto& file : after) (names += file.first) += ' ';
  EXPECT_EQ(after.size(), c.After.size()) << names;
  for (const auto& [name, bytes] : c.After) {
    const auto found = after.find(name);
    if (found == after.end()) {
      ADD_FAILURE() << "missing " << name << "; found " << names;
    } else if (bytes != "*") {
      EXPECT_TRUE(found->second == bytes) << name << ": " << found->second.size() << " bytes, not "
                                          << bytes.size();
    }
  }
}
