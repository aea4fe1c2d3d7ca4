// A read-only byte file as the module file reader sees it: a size and reads
// at an offset. One form reads a file on disk, the other a buffer in memory
// (for tests and fuzzing). Reads never touch bytes outside the source, and
// copies into the 64 KB image never leave it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/image.h"

struct TByteSource {
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `count` bytes at `offset`; answers how many arrived (fewer
  // at the end of the source, none past it).
  virtual size_t ReadAt(uint64_t offset, uint8_t* dest, size_t count) = 0;

  // Reads exactly `count` bytes or throws TRunError (a short read where a
  // fixed number of bytes is required).
  void ReadExactAt(uint64_t offset, uint8_t* dest, size_t count);
};

// A file on disk; the constructor throws TRunError when it cannot be opened.
class TFileSource final : public TByteSource {
 public:
  explicit TFileSource(const std::string& path);
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, uint8_t* dest, size_t count) override;

 private:
  std::string path_;
  std::ifstream in_;
  uint64_t size_ = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, uint8_t* dest, size_t count) override;

 private:
  std::vector<uint8_t> bytes_;
};

// Copies up to `count` bytes from `offset` of the source into the image from
// `imageOffset`, never past the image's end; answers how many arrived.
size_t ReadIntoImage(TByteSource& source, uint64_t offset, TSpeccyModule& image,
                     uint32_t imageOffset, size_t count);
