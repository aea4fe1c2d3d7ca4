// Byte sources over a file and over memory.
#include "core/bytesource.h"

#include <algorithm>
#include <cstring>

#include "runtime/files.h"

// Built on the virtual ReadAt, so both sources share one rule: any short read throws, including a
// read at or past the end, where ReadAt answers 0.
void TByteSource::ReadExactAt(uint64_t offset, uint8_t* dest, size_t count) {
  if (ReadAt(offset, dest, count) != count) throw TRunError("read past the end of the file");
}

// Finds the size once, by seeking to the end. Every later read is clamped to that size, so bytes
// added to the file afterwards are never read.
TFileSource::TFileSource(const std::string& path) : path_(path), in_(OpenForReading(path)) {
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (end < 0) RaiseFileError(kCannotRead, path_, 0);
  size_ = static_cast<uint64_t>(end);
}

size_t TFileSource::ReadAt(uint64_t offset, uint8_t* dest, size_t count) {
  if (offset >= size_ || count == 0) return 0;
  const size_t available = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  // A stream whose failbit is set ignores seekg, so any failure state left by an earlier read is
  // cleared first.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(available));
  if (in_.bad()) RaiseFileError(kCannotRead, path_, 0);
  return static_cast<size_t>(in_.gcount());
}

size_t TMemorySource::ReadAt(uint64_t offset, uint8_t* dest, size_t count) {
  if (offset >= bytes_.size() || count == 0) return 0;
  const size_t available = static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - offset));
  std::memcpy(dest, bytes_.data() + offset, available);
  return available;
}

size_t ReadIntoImage(TByteSource& source, uint64_t offset, TSpeccyModule& image,
                     uint32_t imageOffset, size_t count) {
  // The count is cut to the room left in the image. For example, offset 65500 with a count of 100
  // copies at most 36 bytes into the 64 KB image.
  if (imageOffset >= kImageSize) return 0;
  const size_t room = std::min<size_t>(count, kImageSize - imageOffset);
  return source.ReadAt(offset, image.Bytes.data() + imageOffset, room);
}
