// The FXM reader as a whole: the import dialog's texts, the module made from
// a small song, songs that use every byte code loaded from ".fxm" files and
// "AMAD" containers through the front end and moddump, and the programs
// that never play (they are refused, quickly).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fxmimport.h"
#include "frontend/load_module.h"
#include "importers/fxm_reader.h"
#include "devkit/fxm_image.h"
#include "devkit/fxm_songs.h"
#include "support/import_checks.h"
#include "devkit/register_frames.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace {

using namespace fxmcode;
using namespace fxmsongs;

// The six texts of the import dialog, compared as one value and printed in failure messages.
struct TParamsText {
  std::string PlayLength, Loop, Delay, PatternLength, NoteShift, ContainerByte;
  bool operator==(const TParamsText&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TParamsText& p) {
  return out << "[" << p.PlayLength << "|" << p.Loop << "|" << p.Delay << "|" << p.PatternLength << "|"
             << p.NoteShift << "|" << p.ContainerByte << "]";
}

// Reads the dialog that the last LoadFXM call filled in.
TParamsText ShownParams() {
  const TFXMParams& p = FXMParams;
  return {p.PlayLengthEdit.Text, p.LoopEdit.Text, p.DelayEdit.Text, p.PatternLengthEdit.Text,
          p.NoteShiftEdit.Text, p.ContainerByteEdit.Text};
}

// Loads into a fresh module with a fixed title and author, and reports LoadFXM's result through
// `converted` when it is given.
ModulePtr Load(const TFXMSong& song, int32_t playLength = 0, uint8_t containerByte = kFXMFileContainerByte,
               bool* converted = nullptr) {
  ModulePtr m = NewModule();
  const bool ok = LoadFXM(song.Image.Image, song.LoadAddress, playLength, containerByte, "title", "author", *m);
  if (converted != nullptr) *converted = ok;
  return m;
}

TEST(FXMReader, TheTestProgramAt0x8000) {
  const TFXMSong song = TestProgram();
  EXPECT_EQ(song.Data()[6], 0x87);
  bool converted = false;
  ModulePtr m = Load(song, 0, kFXMFileContainerByte, &converted);
  EXPECT_TRUE(converted);
  // The dialog shows a play length of 6, loop 0, delay 6, pattern length 64, note shift -1 and
  // container byte 31.
  EXPECT_EQ(ShownParams(), (TParamsText{"6", "0", "6", "64", "-1", "31"}));
  EXPECT_EQ(m->InitialDelay, 6);
  EXPECT_EQ(m->NoteTable, 1);
  EXPECT_EQ(m->Title, "title");
  EXPECT_EQ(m->Author, "author");

  // Sample 1 has 64 ticks of volume 15 with the tone on, looping at 63; every tick but the last
  // accumulates the tone.
  const TSample* sample = m->Sample(1);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->Length, 64);
  EXPECT_EQ(sample->Loop, 63);
  for (int t = 0; t < 64; ++t) {
    const TSampleTick& tick = sample->Ticks[static_cast<size_t>(t)];
    EXPECT_EQ(tick.Volume, 15) << t;
    EXPECT_TRUE(tick.ToneOn);
    EXPECT_FALSE(tick.NoiseOn);
    EXPECT_EQ(tick.ToneAccumulate, t != 63) << t;
  }
  EXPECT_EQ(m->Sample(2), nullptr);
  // Ornament 1 has 61 steps looping at 1 and opens with the steps 0, 4, 7 twice.
  const TOrnament* ornament = m->Ornament(1);
  ASSERT_NE(ornament, nullptr);
  EXPECT_EQ(ornament->Length, 61);
  EXPECT_EQ(ornament->Loop, 1);
  EXPECT_EQ(std::vector<int8_t>(ornament->Steps.begin(), ornament->Steps.begin() + 6),
            (std::vector<int8_t>{0, 4, 7, 0, 4, 7}));
  EXPECT_EQ(m->Ornament(0), nullptr);
  EXPECT_EQ(m->Ornament(2), nullptr);

  // The 6-tick song makes a single one-row pattern; every channel plays note 11 with sample 1 and
  // ornament 1, and channel A sets speed 6.
  ASSERT_EQ(m->Positions.Length, 1);
  EXPECT_EQ(m->Positions.Loop, 0);
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(p.Length, 1);
  EXPECT_EQ(p.Rows[0].Channel[0], (TChannelLine{11, 1, 1, 0, 0, {kCmdSpeed, 0, 6}}));
  EXPECT_EQ(p.Rows[0].Channel[1], (TChannelLine{11, 1, 1, 0, 0, {}}));
  EXPECT_EQ(p.Rows[0].Channel[2], (TChannelLine{11, 1, 1, 0, 0, {}}));
  EXPECT_EQ(m->Pattern(1), nullptr);
  ExpectPlaysAndRoundTrips(*m, "test program");
}

TEST(FXMReader, AGivenPlayLengthIsUsedWithLoopTick0) {
  // A given play length of 12 makes two rows of 6, and the container byte 0x0F shows as 15.
  const ModulePtr m = Load(TestProgram(), 12, 0x0F);
  EXPECT_EQ(ShownParams(), (TParamsText{"12", "0", "6", "64", "-1", "15"}));
  EXPECT_EQ(m->Pattern(0)->Length, 2);
}

// The first load only fills the dialog; with note code 0x01 the shift is 0, so the note lands on 0
// instead of below it.
TEST(FXMReader, ANoteAtPitch0MakesNoteShift0) {
  Load(TestProgram(0x01));
  EXPECT_EQ(ShownParams().NoteShift, "0");
  const ModulePtr m = Load(TestProgram(0x01));
  EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, 0);
}

// Durations of 6 and 3 occur twice each in 18 ticks, and the delay comes out as 3.
TEST(FXMReader, DurationsOf6And3AsOftenGiveDelay3) {
  const ModulePtr m = Load(LoopingSong(Concat({Note(0x0D, 6), Note(0x0D, 3), Note(0x0D, 3), Note(0x0D, 6)})));
  EXPECT_EQ(ShownParams(), (TParamsText{"18", "0", "3", "64", "-1", "31"}));
  EXPECT_EQ(m->InitialDelay, 3);
}

TEST(FXMReader, NoPassEndWithinTheTracersLimitPlays15000Ticks) {
  // Each channel jumps into a loop right behind its start, where it never
  // waits at a tick start: no pass end is found.
  TFXMSong song;
  const uint16_t start = song.Here();
  song.Add(Concat({Jump(start + 3), Note(0x0D, 6), Jump(start + 3)}));
  song.Starts(start, start, start);
  ModulePtr m = Load(song);
  EXPECT_EQ(ShownParams(), (TParamsText{"", "", "6", "64", "-1", "31"}));
  // 2,500 rows of 6 ticks: 39 full patterns and 4 rows.
  ASSERT_EQ(m->Positions.Length, 40);
  EXPECT_EQ(m->Pattern(39)->Length, 4);
  EXPECT_EQ(RecordRegisterFrames(*m).size(), 15000u);
}

// Fewer than 800 bytes of data still fill the 85-pattern cap, with a delay of 1 and no loop.
TEST(FXMReader, UnequalIntroductionsLoadQuicklyWithTheFirst85Patterns) {
  const TFXMSong song = UnequalIntroductions();
  ASSERT_LE(song.Data().size(), 800u);
  ModulePtr m = Load(song);
  EXPECT_EQ(ShownParams(), (TParamsText{"", "", "1", "64", "-1", "31"}));
  ASSERT_EQ(m->Positions.Length, 85);
  EXPECT_EQ(m->Pattern(84)->Length, 64);
  EXPECT_EQ(m->Positions.Loop, 0);
}

TEST(FXMReader, ASongOfEveryCodeLoadsPlaysAndRoundTrips) {
  bool converted = false;
  ModulePtr m = Load(EveryCodeSong(), 0, kFXMFileContainerByte, &converted);
  EXPECT_TRUE(converted);
  EXPECT_EQ(ShownParams().PlayLength, "48");
  EXPECT_EQ(ShownParams().Loop, "0");
  EXPECT_EQ(ShownParams().NoteShift, "0");
  EXPECT_NE(m->Sample(4), nullptr);
  EXPECT_NE(m->Ornament(2), nullptr);
  // Samples are checked in every slot that holds one, and no tick may be louder than 15.
  for (int s = 1; s <= kSampleSlots; ++s) {
    if (const TSample* sample = m->Sample(s)) {
      for (const TSampleTick& tick : sample->Ticks) EXPECT_LE(tick.Volume, 15);
    }
  }
  ExpectPlaysAndRoundTrips(*m, "every code");
}

// Loading another song in between must not change the register frames of a later load of the same
// song.
TEST(FXMReader, EachImportStartsAfresh) {
  ModulePtr first = Load(EveryCodeSong());
  Load(TestProgram());
  ModulePtr again = Load(EveryCodeSong());
  EXPECT_TRUE(RecordRegisterFrames(*first) == RecordRegisterFrames(*again));
}

// Loads a file as the programs do and runs moddump on it.
void ExpectFileLoads(const std::string& name, const TBytes& bytes, const std::string& what) {
  SCOPED_TRACE(what);
  TTempFile file(name, bytes);
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, FXMFile);
  EXPECT_EQ(loaded.M2, nullptr);
  ExpectPlaysAndRoundTrips(*loaded.M1, what);
  const TRun run = RunProgram("moddump", file.Folder(), Quoted(file.Path()) + " " + Quoted(file.Folder() + "/dump"));
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "OK 16 0\n");
}

// A .fxm file, an AMAD container saved as .ay, and an upper-case .FXM extension.
TEST(FXMReader, FilesLoadThroughTheFrontEndAndModdump) {
  const TFXMSong song = EveryCodeSong();
  ExpectFileLoads("every.fxm", song.FxmFile(), "every code, .fxm");
  ExpectFileLoads("every.ay", song.AmadFile(0x1F, 6, 20), "every code, AMAD");
  ExpectFileLoads("test.FXM", TestProgram().FxmFile(), "test program, .FXM");
}

// The author's surrounding spaces are trimmed; the dialog shows a play length of 12 and a
// container byte of 15, and the song makes two rows.
TEST(FXMReader, AnAmadContainerGivesTheTitleAuthorPlayLengthAndContainerByte) {
  TTempFile file("tune.ay", TestProgram().AmadFile(0x0F, 3, 4, "  A. Composer ", "Tune one"));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, FXMFile);
  EXPECT_EQ(loaded.M1->Title, "Tune one");
  EXPECT_EQ(loaded.M1->Author, "A. Composer");
  EXPECT_EQ(ShownParams(), (TParamsText{"12", "0", "6", "64", "-1", "15"}));
  EXPECT_EQ(loaded.M1->Pattern(0)->Length, 2);
}

// A refused program reports no conversion, makes no positions and leaves the dialog with a play
// length of 0 and a delay of 1; moddump exits with kExitNoConvert and prints "NOCONVERT".
TEST(FXMReader, ProgramsThatNeverPlayAreRefused) {
  struct TCase { const char* what; TBytes program; };
  const uint16_t start = TFXMSong().Here();
  const TCase cases[] = {
      {"a jump to itself", Jump(start)},
      {"a call to itself", Call(start)},
      {"a return on an empty stack", Concat({Return(), Note(0x0D, 6)})},
      {"a loop end with no loop", Concat({LoopEnd(), Note(0x0D, 6)})},
  };
  for (const TCase& c : cases) {
    TFXMSong song;
    song.Add(c.program);
    song.Starts(start, start, start);
    bool converted = true;
    const ModulePtr m = Load(song, 0, kFXMFileContainerByte, &converted);
    EXPECT_FALSE(converted) << c.what;
    EXPECT_EQ(m->Positions.Length, 0) << c.what;
    EXPECT_EQ(ShownParams().PlayLength, "0") << c.what;
    EXPECT_EQ(ShownParams().Delay, "1") << c.what;
  }
  TFXMSong selfJump;
  selfJump.Add(Jump(start));
  selfJump.Starts(start, start, start);
  TTempFile file("hang.fxm", selfJump.FxmFile());
  const TRun run = RunProgram("moddump", file.Folder(), Quoted(file.Path()) + " " + Quoted(file.Folder() + "/dump"));
  EXPECT_EQ(run.Code, kExitNoConvert);
  EXPECT_EQ(run.Out, "NOCONVERT\n");
}

}  // namespace
