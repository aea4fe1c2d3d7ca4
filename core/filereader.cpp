// Module file reading: extension table, two-module footer, ".fxm" files;
// ".ay" containers and relocation have their own units.
#include "core/filereader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "core/aycontainer.h"
#include "core/relocate.h"

namespace {

// The match is exact against the lowercased extension. ".ay" maps to FXMFile so that
// ReadModuleSource sends it down the FXM branch, where any extension other than ".fxm" goes to the
// container reader.
constexpr std::array<std::pair<std::string_view, Available_Types>, 18> kExtensions = {{
    {".pt2", PT2File}, {".pt1", PT1File}, {".st1", ST1File}, {".stc", STCFile},
    {".st3", ST3File}, {".stf", STFFile}, {".stp", STPFile}, {".sqt", SQTFile},
    {".asc", ASCFile}, {".as0", ASC0File}, {".psc", PSCFile}, {".fls", FLSFile},
    {".gtr", GTRFile}, {".ftc", FTCFile}, {".fxm", FXMFile}, {".ay", FXMFile},
    {".psm", PSMFile}, {".pt3", PT3File},
}};

// Looked up for both footer ids. An id not listed here gives Unknown.
constexpr std::array<std::pair<std::string_view, Available_Types>, 12> kFooterIds = {{
    {"PT1!", PT1File}, {"PT2!", PT2File}, {"PT3!", PT3File}, {"ASC!", ASCFile},
    {"PSC!", PSCFile}, {"FTC!", FTCFile}, {"STC!", STCFile}, {"PSM!", PSMFile},
    {"STP!", STPFile}, {"GTR!", GTRFile}, {"FLS!", FLSFile}, {"SQT!", SQTFile},
}};

// Footer layout: id 1, size 1, id 2, size 2, mark.
constexpr size_t kFooterId1 = 0;
// Word offsets are little-endian, read with WordAt. The mark's 4 bytes at 12 mean the footer spans
// at least 16 bytes.
constexpr size_t kFooterSize1 = 4;
constexpr size_t kFooterId2 = 6;
constexpr size_t kFooterSize2 = 10;
constexpr size_t kFooterMarkAt = 12;
constexpr size_t kIdLength = 4;

// ".fxm" file: the load address (little-endian) at 4, the music from 6.
constexpr uint64_t kFxmLoadAddress = 4;
constexpr uint64_t kFxmMusic = 6;
constexpr uint8_t kFxmContainerByte = 31;

// A view into the caller's buffer with no copy, so it is valid only while that buffer lives.
std::string_view IdAt(const uint8_t* bytes, size_t at) {
  return std::string_view(reinterpret_cast<const char*>(bytes + at), kIdLength);
}

// Little-endian, so bytes 0x34 then 0x12 give 0x1234.
uint16_t WordAt(const uint8_t* bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A module file: a footer names the modules, else the file is one module.
Available_Types ReadPlainModule(TByteSource& file, Available_Types extensionType,
                                TSpeccyModule& image, TModuleFileInfo& info) {
  // The file must be longer than the footer, which also keeps the subtraction on the next line
  // from wrapping below zero.
  if (file.Size() <= kFooterSize) return Unknown;
  uint8_t footer[kFooterSize];
  file.ReadExactAt(file.Size() - kFooterSize, footer, sizeof footer);
  // With no mark, the whole file, up to the image's size, is one module of the type its extension
  // names.
  if (IdAt(footer, kFooterMarkAt) != kFooterMark) {
    info.Size = static_cast<int32_t>(ReadIntoImage(file, 0, image, 0, kImageSize));
    return extensionType;
  }
  // The first id decides the type, whatever the extension said.
  const Available_Types type = ModuleTypeFromId(IdAt(footer, kFooterId1));
  if (type == Unknown) return Unknown;
  // The second id is not checked, so Type2 may stay Unknown while the first module is still read.
  info.Type2 = ModuleTypeFromId(IdAt(footer, kFooterId2));
  info.Size2 = WordAt(footer, kFooterSize2);
  // Size is the number of bytes that actually arrived, which may be less than the footer's size 1
  // when the file is shorter.
  info.Size = static_cast<int32_t>(ReadIntoImage(file, 0, image, 0, WordAt(footer, kFooterSize1)));
  return type;
}

Available_Types ReadFxmFile(TByteSource& file, TSpeccyModule& image, TModuleFileInfo& info) {
  info.PlayLength = 0;
  info.ContainerByte = kFxmContainerByte;
  uint8_t address[2];
  // ReadAt rather than ReadExactAt, so a file too short to hold the address answers Unknown
  // instead of throwing.
  if (file.ReadAt(kFxmLoadAddress, address, sizeof address) != sizeof address) return Unknown;
  info.LoadAddress = WordAt(address, 0);
  // The music sits at its load address, with room only up to the image's end. A load address of
  // 0x8000 leaves room for 32768 bytes.
  info.Size = static_cast<int32_t>(
      ReadIntoImage(file, kFxmMusic, image, info.LoadAddress, kImageSize - info.LoadAddress));
  return FXMFile;
}

void ClearSecondModuleAndTexts(TModuleFileInfo& info) {
  info.Type2 = Unknown;
  info.Author.clear();
  info.Title.clear();
}

}  // namespace

// The dot must come after the name's first character. So "a.PT3" gives ".pt3", while ".pt3" alone
// and "dir.x/file" give no extension.
std::string FileExtension(const std::string& fileName) {
  const size_t nameStart = fileName.rfind('/') == std::string::npos ? 0 : fileName.rfind('/') + 1;
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return {};
  std::string extension = fileName.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

Available_Types ExtensionType(const std::string& fileName) {
  const std::string extension = FileExtension(fileName);
  for (const auto& [text, type] : kExtensions) {
    if (text == extension) return type;
  }
  return Unknown;
}

Available_Types ModuleTypeFromId(std::string_view id) {
  for (const auto& [text, type] : kFooterIds) {
    if (text == id) return type;
  }
  return Unknown;
}

// Stale second-module and text fields are cleared before anything else, even when the extension is
// unknown. The image is zeroed only once the extension is known, so bytes past the module read as
// 0. Size starts at the whole image for the readers that leave it unset.
Available_Types ReadModuleSource(TSpeccyModule& image, TByteSource& file,
                                 const std::string& fileName, TModuleFileInfo& info) {
  ClearSecondModuleAndTexts(info);
  const Available_Types extensionType = ExtensionType(fileName);
  if (extensionType == Unknown) return Unknown;
  image.Bytes.fill(0);
  info.Size = static_cast<int32_t>(kImageSize);
  Available_Types type;
  if (extensionType != FXMFile) {
    type = ReadPlainModule(file, extensionType, image, info);
  } else if (FileExtension(fileName) == ".fxm") {
    type = ReadFxmFile(file, image, info);
  } else {
    type = ReadAyContainer(file, image, info);
  }
  // Relocation runs only for a known type and uses the size the reader left.
  if (type != Unknown) RelocateModuleImage(image, type, info.Size);
  return type;
}

// The extension is checked before the file is opened, so an unknown extension never opens the file
// or throws.
Available_Types ReadModuleFile(TSpeccyModule& image, const std::string& fileName,
                               TModuleFileInfo& info) {
  if (ExtensionType(fileName) == Unknown) {
    ClearSecondModuleAndTexts(info);
    return Unknown;
  }
  TFileSource file(fileName);
  return ReadModuleSource(image, file, fileName, info);
}
