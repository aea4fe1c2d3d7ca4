/*
 * Tests LoadModuleFile and the type-to-reader table. Each case writes a temporary file, usually a
 * small PT3 image built in memory, and checks the status, the module types and the first note of
 * each module. A file can hold a second module that a footer points to. That module is dropped
 * when its stated size runs past the end of the file, and it is never taken from the footer when
 * the PT3 reader already produced a second chip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/convert.h"
#include "frontend/load_module.h"
#include "support/pt3_image_builder.h"
#include "support/temp_file.h"

namespace {

// The note of row 0, channel 0 in the pattern that the first position plays; the tests use it to
// tell which image a module came from.
int8_t FirstNote(const TModule& m) { return m.Pattern(m.Positions.Value[0])->Rows[0].Channel[0].Note; }

}  // namespace

TEST(LoadModule, UnknownExtensionIsNotOpened) {
  TTempFile file("x.txt");   // never written
  TLoadedModules loaded;
  // The file does not exist, yet no exception is thrown; a missing ".pt3" throws (see
  // MissingFileThrows), so the extension alone decides and the file is never opened.
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Unknown);
}

TEST(LoadModule, OnePT3Module) {
  TTempFile file("song.pt3", SmallPT3(7));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, PT3File);
  EXPECT_EQ(loaded.Type2, Unknown);
  EXPECT_EQ(loaded.M2, nullptr);
  EXPECT_EQ(FirstNote(*loaded.M1), 7);
}

TEST(LoadModule, SecondModuleNamedByTheFooter) {
  // The footer's size for the second module equals the second image's real size.
  TTempFile file("song.pt3", TwoModuleFile(SmallPT3(7), SmallPT3(9), static_cast<uint16_t>(SmallPT3(9).size())));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, PT3File);
  EXPECT_EQ(loaded.Type2, PT3File);
  ASSERT_NE(loaded.M2, nullptr);
  EXPECT_EQ(FirstNote(*loaded.M1), 7);
  EXPECT_EQ(FirstNote(*loaded.M2), 9);
}

TEST(LoadModule, SecondModuleLongerThanTheFileIsDropped) {
  const Bytes second = SmallPT3(9);
  // The footer claims 17 bytes more than the second image has, so M2 is left empty, yet Type2
  // still reports the type the footer names.
  TTempFile file("song.pt3", TwoModuleFile(SmallPT3(7), second, static_cast<uint16_t>(second.size() + 17)));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.M2, nullptr);
  EXPECT_EQ(loaded.Type2, PT3File);
}

TEST(LoadModule, TwoChipPT3IsNotReadAgainFromTheFooter) {
  TPT3Builder b('7');
  // Sets the image's two-chip marker, so the reader itself returns a second module built from the
  // second pattern.
  b.Image.SetByte(pt3::kTwoChipMarker, 2);
  b.SetPositions({0});
  b.SetPattern(0, {0x51, 0x00});
  b.SetPattern(1, {0x52, 0x00});
  TTempFile file("song.pt3", TwoModuleFile(b.FileBytes(), SmallPT3(9), static_cast<uint16_t>(SmallPT3(9).size())));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  ASSERT_NE(loaded.M2, nullptr);
  EXPECT_EQ(loaded.Type2, PT3File);
  EXPECT_EQ(FirstNote(*loaded.M1), 1);
  EXPECT_EQ(FirstNote(*loaded.M2), 2);   // the reader's chip 2, not the footer's module
}

TEST(LoadModule, ReaderThatGivesUpIsNoConvert) {
  // 105 bytes of 0x01: the file is read and the reader gives up, which is reported as NoConvert,
  // not Unknown.
  Bytes bytes(105, 0x01);   // no byte of the image ever ends an entry
  TTempFile file("bad.pt3", bytes);
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::NoConvert);
}

TEST(LoadModule, TypeOutsideTheTableHasNoReader) {
  EXPECT_NE(ConverterFor(PT3File), nullptr);
  EXPECT_EQ(ConverterFor(Unknown), nullptr);
  TSpeccyModule image;
  ModulePtr m = NewModule();
  ModulePtr m2;
  // 0, one past the last type and 255 each have no entry, so ConvertByType returns false and never
  // touches the buffer, the module or m2.
  for (int type : {0, kLastModuleType + 1, 255}) {
    EXPECT_FALSE(ConvertByType(static_cast<Available_Types>(type), TConvertInput(image, 100), *m, m2)) << type;
  }
}

TEST(LoadModule, MissingFileThrows) {
  TTempFile file("song.pt3");   // never written
  TLoadedModules loaded;
  EXPECT_ANY_THROW(LoadModuleFile(file.Path(), loaded));
}
