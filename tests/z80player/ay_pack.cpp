/*
 * Builds ".ay" container bytes in memory for the reader tests, and reads or writes the files
 * around them. PackAY writes a 20-byte header with "ZXAYEMUL" and then a table of 4-byte song
 * entries. For each song it appends a name, a 14-byte data record, a 6-byte points record, a block
 * list and the block bytes. Grow appends each zeroed piece, and PutOffset links it to its field by
 * a distance. All words are big-endian.
 */
#include "ay_pack.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr size_t kHeaderSize = 20;
constexpr size_t kSongDataSize = 14;
constexpr size_t kPointsSize = 6;

void PutWord(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}
// Offset fields hold the distance from their own position.
void PutOffset(std::vector<uint8_t>& out, size_t at, size_t target) {
  // The distance is taken modulo 65536, so a target before the field wraps to a large value.
  PutWord(out, at, static_cast<uint16_t>(target - at));
}
size_t Grow(std::vector<uint8_t>& out, size_t n) {
  size_t at = out.size();
  for (size_t i = 0; i < n; ++i) out.push_back(0);
  return at;
}

}  // namespace

std::vector<uint8_t> PackAY(const std::vector<TPackSong>& songs) {
  std::vector<uint8_t> out(kHeaderSize, 0);
  const char id[] = "ZXAYEMUL";
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(id[i]);
  // Header byte 16 holds the song count minus one, so two songs give 1.
  out[16] = static_cast<uint8_t>(songs.size() - 1);
  size_t table = Grow(out, 4 * songs.size());
  PutOffset(out, 18, table);
  for (size_t s = 0; s < songs.size(); ++s) {
    const TPackSong& song = songs[s];
    size_t entry = table + 4 * s;
    // Two zeroed bytes, with 'x' written into the first; the second stays 0 and ends the name.
    size_t name = Grow(out, 2);
    out[name] = 'x';
    PutOffset(out, entry, name);
    size_t data = Grow(out, kSongDataSize);
    PutOffset(out, entry + 2, data);
    // Only the data fields at 4, 8, 9, 10 and 12 are filled; the other bytes stay zero.
    PutWord(out, data + 4, song.Length);
    out[data + 8] = song.RegisterHigh;
    out[data + 9] = song.RegisterLow;
    size_t points = Grow(out, kPointsSize);
    PutOffset(out, data + 10, points);
    PutWord(out, points, song.Stack);
    PutWord(out, points + 2, song.Init);
    PutWord(out, points + 4, song.Interrupt);
    // Six bytes per block (address, length, offset), plus two bytes that stay zero and end the
    // list.
    size_t list = Grow(out, 6 * song.Blocks.size() + 2);
    PutOffset(out, data + 12, list);
    for (size_t b = 0; b < song.Blocks.size(); ++b) {
      const TPackBlock& block = song.Blocks[b];
      size_t at = list + 6 * b;
      PutWord(out, at, block.Address);
      PutWord(out, at + 2, static_cast<uint16_t>(block.Bytes.size()));
      // Block bytes are appended after the list, so the last block's bytes end the file. The copy
      // uses out.begin() taken after Grow, because Grow may move the vector's storage.
      size_t bytes = Grow(out, block.Bytes.size());
      std::copy(block.Bytes.begin(), block.Bytes.end(), out.begin() + static_cast<long>(bytes));
      PutOffset(out, at + 4, bytes);
    }
  }
  return out;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  // Fixtures are named by their base name, and the file is read from AYT_FIXTURE_DIR with ".bin"
  // added.
  return ReadWholeFile(std::string(AYT_FIXTURE_DIR) + "/" + name + ".bin");
}

// One block loaded at 0x8000, the same address as Init.
TPackSong SpectrumFixtureSongEntry() {
  TPackSong song;
  song.Stack = 0xC000;
  song.Init = 0x8000;
  song.Interrupt = 0x8003;
  song.Length = 25;
  song.Blocks = {{0x8000, FixtureBytes("spectrum")}};
  return song;
}

std::vector<uint8_t> SpectrumFixtureSong() { return PackAY({SpectrumFixtureSongEntry()}); }

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  // One folder per process under the system temp directory, so test processes running at the same
  // time do not share files. An existing file is truncated, and a failed write throws.
  auto dir = std::filesystem::temp_directory_path() /
             ("chipvoice-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}
