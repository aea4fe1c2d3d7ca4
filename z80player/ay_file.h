// Reader of the ".ay" container of Z80 music: the header's song table, one
// song's data (start registers, length), its entry points and its list of
// memory blocks. All words are big-endian and every offset field is a signed
// 16-bit distance from the field's own position. The file's identifiers are
// not compared.
//
// The file is held with 16 zero bytes after it, and every position the
// reader computes is checked against that image before it is read: a song
// number outside the song table, or a field, entry or block that lies
// outside the image (a negative block offset included) rejects the file
// with a TRunError. A block that runs past the end of memory or of the
// file is cut there; one cut to nothing (its bytes starting at or after
// the file's end, among the trailing zeros) is skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chipvoice {

// Header and song structure offsets.
constexpr int32_t kAYSongCountField = 16;  // number of the last song
constexpr int32_t kAYSongsOffsetField = 18;
constexpr int32_t kAYSongEntrySize = 4;     // NameOffset, DataOffset
constexpr int32_t kAYSongDataOffsetField = 2;
constexpr int32_t kAYSongLengthField = 4;   // TSongData.Length
constexpr int32_t kAYRegisterHighField = 8;
constexpr int32_t kAYRegisterLowField = 9;
constexpr int32_t kAYPointsOffsetField = 10;
constexpr int32_t kAYBlocksOffsetField = 12;
constexpr int32_t kAYBlockEntrySize = 6;    // address, length, offset
constexpr int32_t kAYTrailingZeros = 16;
// The most bytes an ".ay" file may hold. Its pointers are 16-bit offsets
// from where they stand and its blocks fill at most the 64 KB memory, so no
// real file comes near this.
constexpr size_t kMaxAYFileBytes = size_t{1} << 20;

// The bytes of an ".ay" file followed by 16 zero bytes.
struct TAYImage {
  std::vector<uint8_t> Bytes;
  int32_t FileSize = 0;

  // Throws for a file longer than kMaxAYFileBytes.
  static TAYImage FromFile(const std::string& path);
  static TAYImage FromBytes(const uint8_t* data, size_t size);

  // Big-endian word at Offset and Offset + 1; fails when either lies outside
  // the image.
  uint16_t ReadWordBE(int32_t offset) const;
  // The same word as a signed distance.
  int16_t ReadOffsetBE(int32_t offset) const;
  uint8_t ReadByte(int32_t offset) const;
  // The position that the offset field at Offset points to; fails when that
  // position lies outside the image.
  int32_t Follow(int32_t offset) const;
};

struct TAYBlock {
  uint16_t Address = 0;
  int32_t Length = 0;      // already cut to memory and file; at least 1
  int32_t FileOffset = 0;  // position of the bytes in the file
};

struct TAYSong {
  uint16_t Length = 0;  // frames; 0 when the container gives none
  uint8_t RegisterHigh = 0;
  uint8_t RegisterLow = 0;
  uint16_t Stack = 0;
  uint16_t Init = 0;       // 0: the first block's address
  uint16_t Interrupt = 0;  // 0: none (the interrupt-mode-2 player)
  uint16_t FirstBlockAddress = 0;  // 0 when the list is empty
  std::vector<TAYBlock> Blocks;    // blocks with bytes to copy, in order
};

// Reads song number Song (counting from 0) of the image.
TAYSong ReadAYSong(const TAYImage& image, int32_t song);

}  // namespace chipvoice
