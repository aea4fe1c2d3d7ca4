// Test helper: packs songs of Z80 code into an ".ay" container laid out as
// the reader expects (header, song table, names, song data, entry points,
// block lists, block bytes), so that tests build their own small files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TPackBlock {
  uint16_t Address = 0;
  std::vector<uint8_t> Bytes;
};

struct TPackSong {
  uint16_t Length = 0;
  uint8_t RegisterHigh = 0;
  uint8_t RegisterLow = 0;
  uint16_t Stack = 0;
  uint16_t Init = 0;
  uint16_t Interrupt = 0;
  std::vector<TPackBlock> Blocks;
};

std::vector<uint8_t> PackAY(const std::vector<TPackSong>& songs);

// Raw bytes of an assembled fixture program (AYT_FIXTURE_DIR/<name>.bin).
std::vector<uint8_t> FixtureBytes(const std::string& name);

// One 25-frame song: the "spectrum" fixture at 0x8000 (init there,
// interrupt at 0x8003), stack at 0xC000; and an ".ay" file of it alone.
TPackSong SpectrumFixtureSongEntry();
std::vector<uint8_t> SpectrumFixtureSong();

// Writes bytes to a fresh file under the test's temporary folder and
// returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
