// The FXM interpreter: every byte code's effect in each mode, the loop
// counter's low byte, the channel tick, and the bounds that stop a pass (a
// step that never reaches a note, the pass budget, the stack cap, words
// popped that the stack does not hold).
#include <gtest/gtest.h>

#include "importers/fxm_program.h"
#include "devkit/fxm_image.h"

namespace {

using namespace fxmcode;
using fxm::TMode;
using fxm::TNote;
using fxm::TPass;

// Programs are placed at this address so that the expected addresses can be written relative to
// it.
constexpr uint16_t kBase = 0x9000;

// A song whose three channels start at `program`, placed at kBase.
TFXMSong OneProgram(const TBytes& program) {
  // Setting Image.Free before Add places the program at kBase.
  TFXMSong song;
  song.Image.Free = kBase;
  const uint16_t at = song.Add(program);
  song.Starts(at, at, at);
  return song;
}

// Starts a pass in Build mode with the file container byte unless the test asks otherwise.
TPass Start(const TFXMSong& song, TMode mode = TMode::Build, uint8_t containerByte = kFXMFileContainerByte) {
  return fxm::StartPass(song.Image.Image, song.LoadAddress, mode, containerByte);
}

// Fails the test if channel c does not reach a note; the returned note is then a default one.
TNote NextNote(TPass& pass, int c = 0) {
  TNote note;
  EXPECT_TRUE(fxm::RunToNote(pass, c, note));
  return note;
}

const fxm::TChannel& ChannelA(const TPass& pass) { return pass.Channels[0]; }

// The three start words are taken as given, without checks; channel A also starts with mixer 8 and
// counter 1.
TEST(FXMProgram, ChannelsStartAtTheThreeStartWords) {
  TFXMSong song;
  song.Starts(0x1234, 0x5678, 0x9ABC);
  const TPass pass = Start(song);
  EXPECT_EQ(pass.Channels[0].Address, 0x1234);
  EXPECT_EQ(pass.Channels[1].Address, 0x5678);
  EXPECT_EQ(pass.Channels[2].Address, 0x9ABC);
  EXPECT_EQ(ChannelA(pass).Mixer, 8);
  EXPECT_EQ(ChannelA(pass).Counter, 1);
}

// Each note or rest takes two bytes, code then duration, so the address moves by 2 per step: kBase
// + 2 after the first, kBase + 6 after the third. A duration of 0 is reported as 0.
TEST(FXMProgram, NotesAndRestsEndAStepWithTheirDuration) {
  const TFXMSong song = OneProgram(Concat({Note(0x0D, 6), Rest(0), Note(0x7F, 1)}));
  TPass pass = Start(song);
  const TNote first = NextNote(pass);
  EXPECT_EQ(first.Code, 0x0D);
  EXPECT_EQ(first.Duration, 6);
  EXPECT_EQ(ChannelA(pass).Address, kBase + 2);
  const TNote rest = NextNote(pass);
  EXPECT_EQ(rest.Code, 0x00);
  EXPECT_EQ(rest.Duration, 0);
  EXPECT_EQ(NextNote(pass).Code, 0x7F);
  EXPECT_EQ(ChannelA(pass).Address, kBase + 6);
}

TEST(FXMProgram, InstrumentTranspositionAndNoEffectCodes) {
  const TFXMSong song = OneProgram(Concat({SetSample(0x1234), SetOrnament(0x5678), SetMixer(0xFF),
                                           SetTransposition(0x05), AddTransposition(0xFE), SkipWord(0x0101),
                                           {0x91, 0xC3, 0xFF}, Note(0x20, 4)}));
  TPass pass = Start(song);
  EXPECT_EQ(NextNote(pass).Code, 0x20);
  const fxm::TChannel& a = ChannelA(pass);
  EXPECT_EQ(a.SampleAddress, 0x1234);
  EXPECT_EQ(a.OrnamentAddress, 0x5678);
  // 0xFF keeps bits 0 and 3, which makes 1 + 8 = 9.
  EXPECT_EQ(a.Mixer, 9);            // only bits 0 and 3 are kept
  EXPECT_EQ(a.Transposition, 3);    // 5 + 0xFE in 8 bits
  // The skipped word and the codes 0x91, 0xC3 and 0xFF change no field checked here and leave the
  // stack empty.
  EXPECT_TRUE(a.Stack.empty());
}

TEST(FXMProgram, TranspositionWrapsAt8Bits) {
  const TFXMSong song = OneProgram(Concat({SetTransposition(0xF0), AddTransposition(0x20), Note(1, 1)}));
  TPass pass = Start(song);
  NextNote(pass);
  // 0xF0 + 0x20 = 0x110, of which 8 bits keep 0x10.
  EXPECT_EQ(ChannelA(pass).Transposition, 0x10);
}

TEST(FXMProgram, NoiseCodesChangeTheSharedNoiseOnlyWhenBuilding) {
  const TFXMSong song = OneProgram(Concat({SetNoise(0x2C), AddNoise(0x10), Note(1, 1)}));
  struct TCase { TMode mode; uint8_t containerByte; uint8_t noise; };
  // 0x2C + 0x10 = 0x3C; the container byte masks it to 0x1C with 31 and leaves it whole with 0xFF.
  // Statistics and tracing leave the noise at 0 but still read the operands, so the address is
  // kBase + 6 in every mode.
  const TCase cases[] = {
      {TMode::Build, 31, 0x1C},      // (0x2C + 0x10) and 31
      {TMode::Build, 0xFF, 0x3C},
      {TMode::Statistics, 31, 0},
      {TMode::Trace, 31, 0},
  };
  for (const TCase& c : cases) {
    TPass pass = Start(song, c.mode, c.containerByte);
    NextNote(pass);
    EXPECT_EQ(pass.Noise, c.noise) << static_cast<int>(c.mode) << "/" << int(c.containerByte);
    EXPECT_EQ(ChannelA(pass).Address, kBase + 6);
  }
}

TEST(FXMProgram, RepeatSuppressionCodesSetTheModeAndClearTheLatch) {
  const TFXMSong song = OneProgram(Concat({RepeatOn(), Note(1, 1), RepeatOff(), Note(1, 1)}));
  TPass pass = Start(song);
  // The latch is set by hand before each step so that it can be seen that each repeat code clears
  // it.
  pass.Channels[0].Latch = true;
  NextNote(pass);
  EXPECT_TRUE(ChannelA(pass).RepeatSuppression);
  EXPECT_FALSE(ChannelA(pass).Latch);
  pass.Channels[0].Latch = true;
  NextNote(pass);
  EXPECT_FALSE(ChannelA(pass).RepeatSuppression);
  EXPECT_FALSE(ChannelA(pass).Latch);

  // In Statistics mode RepeatOn leaves repeat suppression off.
  TPass stats = Start(song, TMode::Statistics);
  NextNote(stats);
  EXPECT_FALSE(ChannelA(stats).RepeatSuppression);
}

// The call is three bytes, so it pushes start + 3. A return clears the stack and does not set
// Jumped; the later jump does, and records sub as its target.
TEST(FXMProgram, JumpCallAndReturn) {
  TFXMSong song;
  song.Image.Free = kBase;
  const uint16_t sub = song.Add(Concat({Note(2, 1), Return()}));
  const uint16_t start = song.Add(Concat({Call(sub), Note(3, 1), Jump(sub)}));
  song.Starts(start, start, start);
  TPass pass = Start(song);
  EXPECT_EQ(NextNote(pass).Code, 2);
  ASSERT_EQ(ChannelA(pass).Stack.size(), 1u);
  EXPECT_EQ(ChannelA(pass).Stack[0], start + 3);
  EXPECT_FALSE(ChannelA(pass).Jumped);
  EXPECT_EQ(NextNote(pass).Code, 3);
  EXPECT_TRUE(ChannelA(pass).Stack.empty());
  EXPECT_EQ(NextNote(pass).Code, 2);
  EXPECT_TRUE(ChannelA(pass).Jumped);
  EXPECT_EQ(ChannelA(pass).Target, sub);
}

// The transposition 0xF0 is pushed sign-extended as 0xFFF0; the pop restores 0xF0 over the 0x01
// set after the push and empties the stack.
TEST(FXMProgram, TranspositionPushedSignExtendedAndPoppedUnlessTracing) {
  const TFXMSong song = OneProgram(Concat({SetTransposition(0xF0), PushTransposition(), Note(1, 1),
                                           SetTransposition(0x01), PopTransposition(), Note(1, 1)}));
  TPass pass = Start(song);
  NextNote(pass);
  ASSERT_EQ(ChannelA(pass).Stack.size(), 1u);
  EXPECT_EQ(ChannelA(pass).Stack[0], 0xFFF0);
  NextNote(pass);
  EXPECT_EQ(ChannelA(pass).Transposition, 0xF0);
  EXPECT_TRUE(ChannelA(pass).Stack.empty());

  // The tracer skips both codes: nothing is pushed, and the pop of an empty
  // stack does not stop it.
  const TFXMSong popFirst = OneProgram(Concat({PopTransposition(), PushTransposition(), Note(1, 1)}));
  TPass trace = Start(popFirst, TMode::Trace);
  NextNote(trace);
  EXPECT_TRUE(ChannelA(trace).Stack.empty());
  EXPECT_FALSE(trace.Stopped);
}

// Note codes met until (and without) `last`.
int CountNotesBefore(TPass& pass, uint8_t counted, uint8_t last) {
  int n = 0;
  for (;;) {
    const TNote note = NextNote(pass);
    if (pass.Stopped || note.Code == last) return n;
    EXPECT_EQ(note.Code, counted);
    ++n;
  }
}

// The count of 3 runs the body three times: two notes are taken before the loop is seen going back
// to kBase, and one more comes before note 2. The count is gone from the stack when the loop ends.
TEST(FXMProgram, CountedLoopRepeatsItsBodyAndLooksBackAtItsStart) {
  const TFXMSong song = OneProgram(Concat({LoopStart(3), Note(1, 1), LoopEnd(), Note(2, 1)}));
  TPass pass = Start(song);
  NextNote(pass);
  EXPECT_FALSE(ChannelA(pass).Looped);
  NextNote(pass);
  EXPECT_TRUE(ChannelA(pass).Looped);
  EXPECT_EQ(ChannelA(pass).Target, kBase);   // the loop start code
  EXPECT_EQ(CountNotesBefore(pass, 1, 2), 1);
  EXPECT_TRUE(ChannelA(pass).Stack.empty());
}

TEST(FXMProgram, LoopEndTestsTheLowByteOfTheCount) {
  // Count 0 runs the body 256 times (the whole word would take 65,536).
  const TFXMSong zero = OneProgram(Concat({LoopStart(0), Note(1, 1), LoopEnd(), Note(2, 1)}));
  TPass pass = Start(zero);
  EXPECT_EQ(CountNotesBefore(pass, 1, 2), 256);

  // A count word 0xFF83 (a pushed transposition) ends after 0x83 = 131 runs.
  TFXMSong high;
  high.Image.Free = kBase;
  // The body follows the 9 bytes before it: 2 for the set, 1 for the push, 3 for the call and 3
  // for the jump.
  const uint16_t body = kBase + 9;
  high.Add(Concat({SetTransposition(0x83), PushTransposition(), Call(body), Jump(body)}));
  ASSERT_EQ(high.Add(Concat({Note(1, 1), LoopEnd(), Note(2, 1)})), body);
  high.Starts(kBase, kBase, kBase);
  TPass highPass = Start(high);
  EXPECT_EQ(CountNotesBefore(highPass, 1, 2), 131);
}

// The operand of the code at 0xFFFE has its low byte 0x34 at 0xFFFF and its high byte 0x12 at
// 0x0000, making 0x1234; the note 5 with duration 3 then follows at 0x0001.
TEST(FXMProgram, AddressesAndOperandsWrapAroundTheImage) {
  TFXMSong song;
  song.Image.Bytes(0xFFFE, {0x87, 0x34});   // operand's high byte at 0x0000
  song.Image.Bytes(0x0000, {0x12, 0x05, 0x03});
  song.Starts(0xFFFE, 0xFFFE, 0xFFFE);
  TPass pass = Start(song);
  const TNote note = NextNote(pass);
  EXPECT_EQ(ChannelA(pass).SampleAddress, 0x1234);
  EXPECT_EQ(note.Code, 5);
  EXPECT_EQ(note.Duration, 3);
}

// A new note takes one step and each later tick of its duration is Sounding: 1 + 255 ticks for
// duration 0 and 1 + 2 for duration 3. After the jump back the next note is new again, and Jumped
// stays set while it sounds.
TEST(FXMProgram, ChannelTickCountsDownTheDurationAndKeepsTheFlagsWhileSounding) {
  TFXMSong song;
  song.Image.Free = kBase;
  song.Add(Concat({Note(1, 0), Note(2, 3), Jump(kBase)}));
  song.Starts(kBase, kBase, kBase);
  TPass pass = Start(song);
  TNote note;
  ASSERT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::NewNote);
  EXPECT_EQ(note.Code, 1);
  for (int tick = 1; tick < 256; ++tick) ASSERT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::Sounding) << tick;
  ASSERT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::NewNote);   // duration 0: 256 ticks
  EXPECT_EQ(note.Code, 2);
  EXPECT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::Sounding);
  EXPECT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::Sounding);
  ASSERT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::NewNote);
  EXPECT_TRUE(ChannelA(pass).Jumped);
  EXPECT_EQ(fxm::StepChannel(pass, 0, note), fxm::TStep::Sounding);
  EXPECT_TRUE(ChannelA(pass).Jumped);
}

// Programs that break a bound stop the pass.
TEST(FXMProgram, AStepThatNeverReachesANoteStopsAtTheStepBudget) {
  const TFXMSong song = OneProgram(Jump(kBase));
  TPass pass = Start(song);
  TNote note;
  EXPECT_FALSE(fxm::RunToNote(pass, 0, note));
  EXPECT_TRUE(pass.Stopped);
  EXPECT_EQ(pass.CodesLeft, fxm::kPassCodeBudget - fxm::kStepCodeBudget);
  EXPECT_FALSE(fxm::RunToNote(pass, 1, note));   // a stopped pass runs nothing more
  EXPECT_EQ(pass.CodesLeft, fxm::kPassCodeBudget - fxm::kStepCodeBudget);
}

// The first step reads no jump, so n steps read n * 515 - 1 codes; the count of notes that fit the
// pass budget is therefore (budget + 1) / 515, rounded down.
TEST(FXMProgram, APassReadsAtMostItsBudgetOfCodes) {
  // Each step: the jump back (not before the first step), the loop start,
  // 256 times 0x91 and the loop end, the note.
  const TFXMSong song = OneProgram(Concat({LoopStart(0), {0x91}, LoopEnd(), Note(1, 1), Jump(kBase)}));
  TPass pass = Start(song);
  constexpr uint32_t kCodesPerStep = 1 + 1 + 2 * 256 + 1;
  uint32_t notes = 0;
  TNote note;
  while (fxm::RunToNote(pass, 0, note)) ++notes;
  EXPECT_EQ(notes, (fxm::kPassCodeBudget + 1) / kCodesPerStep);
}

// The stack stops growing at kStackWords and the pass gives no note.
TEST(FXMProgram, TheStackHoldsAtMostItsCapOfWords) {
  const TFXMSong song = OneProgram(Call(kBase));   // calls itself for ever
  TPass pass = Start(song);
  TNote note;
  EXPECT_FALSE(fxm::RunToNote(pass, 0, note));
  EXPECT_EQ(ChannelA(pass).Stack.size(), fxm::kStackWords);
}

// A return stops the pass even while tracing, a loop end needs two words on the stack, and in
// Statistics mode a pop of the empty stack stops it, unlike the tracer, which skips the pop.
TEST(FXMProgram, PoppingAWordTheStackLacksStopsThePass) {
  struct TCase { const char* what; TBytes program; TMode mode; };
  const TCase cases[] = {
      {"return on an empty stack", Return(), TMode::Build},
      {"return while tracing", Return(), TMode::Trace},
      {"loop end with one word", Concat({Call(kBase + 3), LoopEnd()}), TMode::Trace},
      {"loop end with none", LoopEnd(), TMode::Statistics},
      {"transposition pop on an empty stack", PopTransposition(), TMode::Statistics},
  };
  for (const TCase& c : cases) {
    const TFXMSong song = OneProgram(Concat({c.program, Note(1, 1)}));
    TPass pass = Start(song, c.mode);
    TNote note;
    EXPECT_FALSE(fxm::RunToNote(pass, 0, note)) << c.what;
    EXPECT_TRUE(pass.Stopped) << c.what;
  }
}

}  // namespace
