// Third-party music and programs in the shared test-data folder. It is not
// part of a clone: every test that reads it names what it needs through
// AYT_NEED_TESTDATA, which reports the test as skipped, with the path it
// looked for, when that path is absent. The folder is set at configure time
// (AYT_TESTDATA_DIR).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::filesystem::path TestDataPath(const std::string& relative) {
  return std::filesystem::path(AYT_TESTDATA_DIR) / relative;
}

// The regular files of a test-data folder, sorted by name; empty when the
// folder is absent.
inline std::vector<std::filesystem::path> TestDataFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(TestDataPath(folder), error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Skips the calling test when `where` (a test-data path) does not exist.
#define AYT_NEED_TESTDATA(where)                                             \
  do {                                                                       \
    const std::filesystem::path ayt_needed_ = (where);                       \
    if (!std::filesystem::exists(ayt_needed_)) {                             \
      GTEST_SKIP() << "test data not found: " << ayt_needed_.string();       \
    }                                                                        \
  } while (0)
