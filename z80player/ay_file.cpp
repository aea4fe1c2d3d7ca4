/*
 * Loads an .ay file into a zero-padded byte image and walks its tables of big-endian relative
 * offsets to reach one song's registers, entry points and memory blocks. TAYImage keeps the file's
 * real size apart from the padded bytes, checks every read against the padded length and throws
 * TRunError outside it. Follow turns a stored signed offset into an absolute position and checks
 * that the target can be read. ReadAYSong chains Follow from the header through the song entry to
 * its data, points and block list, and CutBlock trims each block to both the 64 KiB address space
 * and the bytes the file really holds.
 */
#include "z80player/ay_file.h"

#include "runtime/files.h"

namespace chipvoice {
namespace {

constexpr int32_t kMemorySize = 65536;

TAYBlock CutBlock(uint16_t address, int32_t length, int32_t fileOffset, int32_t fileSize) {
  TAYBlock block{address, length, fileOffset};
  // A block past 0xFFFF is cut at the top of memory: address 0xFF00 with length 0x200 keeps 0x100
  // bytes.
  if (block.Address + block.Length > kMemorySize) block.Length = kMemorySize - block.Address;
  // The second cut uses the real file end, not the padding; an offset at or past it leaves zero or
  // less, which the caller drops.
  if (block.FileOffset + block.Length > fileSize) block.Length = fileSize - block.FileOffset;
  return block;
}

}  // namespace

TAYImage TAYImage::FromBytes(const uint8_t* data, size_t size) {
  // The limit keeps every position, trailing zeros included, within int32_t.
  if (size > static_cast<size_t>(INT32_MAX - kAYTrailingZeros)) throw TRunError(".ay file too large");
  TAYImage image;
  image.FileSize = static_cast<int32_t>(size);
  image.Bytes.assign(size + kAYTrailingZeros, 0);
  for (size_t i = 0; i < size; ++i) image.Bytes[i] = data[i];
  return image;
}

TAYImage TAYImage::FromFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxAYFileBytes, "an \".ay\" file");
  return FromBytes(bytes.data(), bytes.size());
}

uint8_t TAYImage::ReadByte(int32_t offset) const {
  if (offset < 0 || static_cast<size_t>(offset) >= Bytes.size())
    throw TRunError(".ay file: position " + std::to_string(offset) + " lies outside the file");
  return Bytes[static_cast<size_t>(offset)];
}

uint16_t TAYImage::ReadWordBE(int32_t offset) const {
  uint8_t high = ReadByte(offset);
  uint8_t low = ReadByte(offset + 1);
  return static_cast<uint16_t>(high << 8 | low);
}

int16_t TAYImage::ReadOffsetBE(int32_t offset) const {
  return static_cast<int16_t>(ReadWordBE(offset));
}

int32_t TAYImage::Follow(int32_t offset) const {
  // The stored offset is signed and counts from the field's own position, so a table may point
  // backwards.
  int32_t target = offset + ReadOffsetBE(offset);
  // This read only checks that the target lies within the padded image; its value is unused.
  ReadByte(target);
  return target;
}

TAYSong ReadAYSong(const TAYImage& image, int32_t song) {
  // The count field holds one less than the number of songs.
  int32_t songs = image.ReadByte(kAYSongCountField) + 1;
  if (song < 0 || song >= songs)
    throw TRunError(".ay file: song " + std::to_string(song) + " is not in its table of " +
         std::to_string(songs));
  int32_t entry = image.Follow(kAYSongsOffsetField) + kAYSongEntrySize * song;
  int32_t data = image.Follow(entry + kAYSongDataOffsetField);

  TAYSong result;
  result.Length = image.ReadWordBE(data + kAYSongLengthField);
  result.RegisterHigh = image.ReadByte(data + kAYRegisterHighField);
  result.RegisterLow = image.ReadByte(data + kAYRegisterLowField);
  int32_t points = image.Follow(data + kAYPointsOffsetField);
  result.Stack = image.ReadWordBE(points);
  result.Init = image.ReadWordBE(points + 2);
  result.Interrupt = image.ReadWordBE(points + 4);

  // Each entry lies further on in the image, so the walk ends within it.
  int32_t pos = image.Follow(data + kAYBlocksOffsetField);
  for (uint16_t address = image.ReadWordBE(pos); address != 0;
       pos += kAYBlockEntrySize, address = image.ReadWordBE(pos)) {
    // Taken from the first entry even when CutBlock leaves that block nothing to copy and it is
    // dropped.
    if (result.FirstBlockAddress == 0) result.FirstBlockAddress = address;
    int32_t length = image.ReadWordBE(pos + 2);
    // Follow keeps the offset within the file and its trailing zeros; one
    // past the file's end leaves the block nothing to copy.
    int32_t offset = image.Follow(pos + 4);
    TAYBlock block = CutBlock(address, length, offset, image.FileSize);
    if (block.Length > 0) result.Blocks.push_back(block);
  }
  return result;
}

}  // namespace chipvoice
