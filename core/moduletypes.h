// The module types the system reads, and what the file reader reports
// besides the type. The numbers are fixed: the two-module footer, the
// loading front end's dispatch and the programs' "OK" lines use them.
#pragma once
#include <cstdint>
#include <string>

enum Available_Types : uint8_t {
  Unknown = 0,
  ST1File = 1,
  STCFile = 2,
  ST3File = 3,
  ASCFile = 4,
  ASC0File = 5,
  STFFile = 6,
  STPFile = 7,
  PSCFile = 8,
  FLSFile = 9,
  FTCFile = 10,
  PT1File = 11,
  PT2File = 12,
  PT3File = 13,
  SQTFile = 14,
  GTRFile = 15,
  FXMFile = 16,
  PSMFile = 17,
};
constexpr int kLastModuleType = PSMFile;

// What a file read reports besides the type of module 1.
struct TModuleFileInfo {
  int32_t Size = 0;              // bytes of module 1 read into the image
  Available_Types Type2 = Unknown;  // module 2 named by a two-module footer
  int32_t Size2 = 0;             // its size; set only with a known footer
  uint16_t LoadAddress = 0;      // FXM: where the bytes lie in the image
  int32_t PlayLength = 0;        // FXM: 0 for ".fxm", w * k from ".ay"
  uint8_t ContainerByte = 0;     // FXM: 31 for ".fxm", the container's byte
  std::string Author;            // ".ay" only
  std::string Title;             // ".ay" only: the first song's name
};
