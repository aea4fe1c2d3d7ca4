// The FXM song length and loop finder: one pass of the song ends when every
// channel has just come back (a jump, or a counted loop with at least one
// jump) to addresses that were reached together earlier, at a tick start or
// at a loop start code; the loop tick is when they were first reached.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "importers/fxm_program.h"
#include "importers/fxm_trace.h"
#include "devkit/fxm_image.h"
#include "devkit/fxm_songs.h"

namespace {

using namespace fxmcode;
using namespace fxmsongs;

fxm::TSongLength Trace(const TFXMSong& song) { return fxm::TraceFXMChannel(song.Image.Image, song.LoadAddress); }

void ExpectTrace(const TFXMSong& song, int32_t playLength, int32_t loopTick) {
  const fxm::TSongLength length = Trace(song);
  EXPECT_EQ(length.PlayLength, playLength);
  EXPECT_EQ(length.LoopTick, loopTick);
}

TBytes Repeat(const TBytes& part, int times) {
  TBytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(FXMTrace, ProgramsOfEqualLengthLoopToTheirStart) {
  TFXMSong song;
  const uint16_t a = song.AddLoop(Repeat(Note(0x0D, 6), 4));
  const uint16_t b = song.AddLoop(Repeat(Note(0x10, 12), 2));
  const uint16_t c = song.AddLoop(Repeat(Note(0x14, 8), 3));
  song.Starts(a, b, c);
  ExpectTrace(song, 24, 0);
}

TEST(FXMTrace, AnIntroductionPlayedOnceAndAMainPartThatRepeats) {
  // Intros of 6 ticks; main parts of 12. The channels are first all at their
  // main parts at the start of tick 4, the tick after the last intro notes
  // start (channel B's second note starts on tick 3).
  TFXMSong song;
  auto channel = [&](const TBytes& intro, const TBytes& main) {
    const uint16_t start = song.Add(intro);
    song.AddLoop(main);
    return start;
  };
  const uint16_t a = channel(Note(0x0D, 6), Repeat(Note(0x0E, 6), 2));
  const uint16_t b = channel(Repeat(Note(0x0F, 3), 2), Note(0x10, 12));
  const uint16_t c = channel(Note(0x11, 6), Note(0x12, 12));
  song.Starts(a, b, c);
  ExpectTrace(song, 18, 4);
}

TEST(FXMTrace, OneChannelBackThroughACountedLoopAndTwoThroughJumps) {
  TFXMSong song;
  const uint16_t a = song.Add(Concat({LoopStart(0), Note(0x0D, 6), LoopEnd()}));
  const uint16_t b = song.AddLoop(Note(0x10, 6));
  const uint16_t c = song.AddLoop(Note(0x14, 6));
  song.Starts(a, b, c);
  ExpectTrace(song, 6, 0);
}

TEST(FXMTrace, ChannelsBackOnlyThroughCountedLoopsEndNoPass) {
  // 256 runs of a 6-tick body, then a jump to the start: the first pass ends
  // only at the jumps.
  TFXMSong song;
  const TBytes body = Concat({LoopStart(0), Note(0x0D, 6), LoopEnd()});
  const uint16_t a = song.AddLoop(body);
  const uint16_t b = song.AddLoop(body);
  const uint16_t c = song.AddLoop(body);
  song.Starts(a, b, c);
  ExpectTrace(song, 256 * 6, 0);
}

TEST(FXMTrace, AddressesMetAtALoopStartCodeCount) {
  // On tick 6 channel A has already stepped to X when channel B meets its
  // loop start L; channel C waits at Y. Only that moment holds (X, L, Y).
  TFXMSong song;
  const uint16_t a = song.Add(Concat({Rest(6), Note(0x0D, 6)}));
  const uint16_t x = song.AddLoop(Note(0x0E, 6));
  const uint16_t b = song.Add(Rest(6));
  const uint16_t l = song.AddLoop(Concat({LoopStart(3), Note(0x10, 6), LoopEnd()}));
  const uint16_t c = song.Add(Rest(6));
  song.AddLoop(Note(0x14, 6));
  song.Starts(a, b, c);
  EXPECT_EQ(l, b + 2);
  EXPECT_EQ(x, a + 4);
  ExpectTrace(song, 18, 6);
}

TEST(FXMTrace, ADurationOf0LastsA256TickNote) {
  TFXMSong song;
  const uint16_t a = song.AddLoop(Note(0x0D, 0));
  const uint16_t b = song.AddLoop(Note(0x10, 0));
  const uint16_t c = song.AddLoop(Repeat(Note(0x14, 128), 2));
  song.Starts(a, b, c);
  EXPECT_EQ(Trace(song).PlayLength, 256);
}

TEST(FXMTrace, ChannelsThatNeverComeBackTogetherGiveNoPassEnd) {
  // Each channel jumps into a loop right behind its start: its loop address
  // is never where it waits at a tick start.
  TFXMSong song;
  std::vector<uint16_t> starts;
  for (int c = 0; c < 3; ++c) {
    const uint16_t start = song.Here();
    const uint16_t loop = start + 3;
    song.Add(Concat({Jump(loop), Note(static_cast<uint8_t>(0x0D + c), 6), Jump(loop)}));
    starts.push_back(start);
  }
  song.Starts(starts[0], starts[1], starts[2]);
  ExpectTrace(song, -fxm::kNotFoundPlayLength, 0);
}

// Three channels, each a pass of `ticks` ticks made of 256-tick notes, then
// a note of the rest.
TFXMSong PassOfTicks(int32_t ticks) {
  TFXMSong song;
  std::vector<uint16_t> starts;
  for (int c = 0; c < 3; ++c) {
    TBytes body;
    int32_t left = ticks;
    while (left >= 256 * 256) {
      body = Concat({body, LoopStart(0), Note(0x0D, 0), LoopEnd()});
      left -= 256 * 256;
    }
    if (left >= 256) body = Concat({body, LoopStart(static_cast<uint8_t>(left / 256)), Note(0x0D, 0), LoopEnd()});
    body = Concat({body, Note(0x0E, static_cast<uint8_t>(left % 256))});
    starts.push_back(song.AddLoop(body));
  }
  song.Starts(starts[0], starts[1], starts[2]);
  return song;
}

TEST(FXMTrace, ThePassEndIsLookedForWithin180000Ticks) {
  const fxm::TSongLength longest = Trace(PassOfTicks(fxm::kTraceTickLimit - 1));
  EXPECT_EQ(longest.PlayLength, fxm::kTraceTickLimit - 1);
  EXPECT_EQ(longest.LoopTick, 0);
  EXPECT_EQ(Trace(PassOfTicks(fxm::kTraceTickLimit)).PlayLength, -fxm::kNotFoundPlayLength);
}

TEST(FXMTrace, AProgramThatStopsEndsTheSongAtThatTick) {
  TFXMSong song;
  const uint16_t a = song.Add(Concat({Note(0x0D, 6), Note(0x0D, 6), Return()}));
  const uint16_t b = song.AddLoop(Note(0x10, 6));
  song.Starts(a, b, b);
  EXPECT_EQ(Trace(song).PlayLength, 12);

  TFXMSong stuck;
  const uint16_t self = stuck.Here();
  stuck.Add(Jump(self));
  stuck.Starts(self, self, self);
  EXPECT_EQ(Trace(stuck).PlayLength, 0);
}

TEST(FXMTrace, UnequalIntroductionsBeforeOneTickLoopsAnswerInLinearTime) {
  const TFXMSong song = UnequalIntroductions();
  EXPECT_LE(song.Data().size(), 800u);
  const fxm::TSongLength length = Trace(song);
  EXPECT_EQ(length.PlayLength, -fxm::kNotFoundPlayLength);
}

// The finder as first described: at each return of all channels, replay
// the song from its start up to its first such return, comparing the
// addresses at every tick start and loop start code with the targets.
struct TReplayCheck {
  const fxm::TPass* Pass = nullptr;
  uint16_t Targets[3] = {};
  bool Met = false;
};

bool AtTargets(const TReplayCheck& check) {
  for (int c = 0; c < 3; ++c) {
    if (check.Pass->Channels[static_cast<size_t>(c)].Address != check.Targets[c]) return false;
  }
  return true;
}

void CheckAtLoopStart(void* context) {
  auto& check = *static_cast<TReplayCheck*>(context);
  check.Met = check.Met || AtTargets(check);
}

bool CameBack(const fxm::TPass& pass) {
  bool jumped = false;
  for (const fxm::TChannel& channel : pass.Channels) {
    if (!channel.Jumped && !channel.Looped) return false;
    jumped = jumped || channel.Jumped;
  }
  return jumped;
}

bool Replay(const TFXMSong& song, const fxm::TPass& tracer, int32_t& loopTick) {
  fxm::TPass pass = fxm::StartPass(song.Image.Image, song.LoadAddress, fxm::TMode::Trace);
  TReplayCheck check;
  check.Pass = &pass;
  for (int c = 0; c < 3; ++c) check.Targets[c] = tracer.Channels[static_cast<size_t>(c)].Target;
  pass.OnLoopStart = CheckAtLoopStart;
  pass.Context = &check;
  for (int32_t n = 0;; ++n) {
    check.Met = AtTargets(check);
    for (int c = 0; c < 3; ++c) {
      fxm::TNote note;
      fxm::StepChannel(pass, c, note);
    }
    if (check.Met) {
      loopTick = n;
      return true;
    }
    if (CameBack(pass)) return false;
  }
}

// The replay's answer depends only on the targets, so each set of targets
// is replayed once.
fxm::TSongLength ReplayingTrace(const TFXMSong& song) {
  fxm::TPass pass = fxm::StartPass(song.Image.Image, song.LoadAddress, fxm::TMode::Trace);
  std::map<std::array<uint16_t, 3>, std::pair<bool, int32_t>> answers;
  for (int32_t ticks = 0;;) {
    for (int c = 0; c < 3; ++c) {
      fxm::TNote note;
      if (fxm::StepChannel(pass, c, note) == fxm::TStep::Stopped) return {ticks, 0};
    }
    ++ticks;
    if (ticks > fxm::kTraceTickLimit) return {-fxm::kNotFoundPlayLength, 0};
    if (!CameBack(pass)) continue;
    const std::array<uint16_t, 3> targets{pass.Channels[0].Target, pass.Channels[1].Target, pass.Channels[2].Target};
    auto known = answers.find(targets);
    if (known == answers.end()) {
      int32_t loopTick = 0;
      const bool met = Replay(song, pass, loopTick);
      known = answers.emplace(targets, std::make_pair(met, loopTick)).first;
    }
    if (known->second.first) return {ticks - 1, known->second.second};
  }
}

struct TRandom {
  uint32_t State;
  uint32_t Next(uint32_t range) {
    State = State * 1103515245u + 12345u;
    return (State >> 16) % range;
  }
};

// A channel of `introNotes` notes of `introTicks` ticks, then a main part of
// 12 ticks (or a counted loop of it), perhaps with a call, that jumps back
// to its own start or, now and then, to the channel's start.
uint16_t AddRandomChannel(TFXMSong& song, TRandom& rnd, int introNotes, int introTicks) {
  auto notes = [&](int count, int duration) {
    TBytes bytes;
    for (int i = 0; i < count; ++i) {
      const int d = duration > 0 ? duration : 1 + static_cast<int>(rnd.Next(5));
      bytes = Concat({bytes, Note(static_cast<uint8_t>(1 + rnd.Next(60)), static_cast<uint8_t>(d))});
    }
    return bytes;
  };
  static const int kSplits[] = {1, 2, 3, 4, 6, 12};
  const uint16_t sub = song.Add(Concat({notes(1, 0), Return()}));
  const uint16_t start = song.Add(notes(introNotes, introTicks));
  const uint16_t main = song.Here();
  const int split = kSplits[rnd.Next(6)];
  TBytes body = notes(split, 12 / split);
  if (rnd.Next(3) == 0) body = Concat({LoopStart(static_cast<uint8_t>(1 + rnd.Next(3))), body, LoopEnd()});
  if (rnd.Next(4) == 0) body = Concat({body, Call(sub)});
  song.Add(Concat({body, Jump(rnd.Next(5) == 0 ? start : main)}));
  return start;
}

TEST(FXMTrace, AnswersAsAReplayFromTheStartWould) {
  TRandom rnd{2024};
  int found = 0;
  int loopLater = 0;
  for (int i = 0; i < 200; ++i) {
    TFXMSong song;
    const int introNotes = static_cast<int>(rnd.Next(3));
    const int introTicks = 1 + static_cast<int>(rnd.Next(4));
    const uint16_t a = AddRandomChannel(song, rnd, introNotes, introTicks);
    const uint16_t b = AddRandomChannel(song, rnd, introNotes, introTicks);
    const uint16_t c = AddRandomChannel(song, rnd, introNotes, introTicks);
    song.Starts(a, b, c);
    const fxm::TSongLength expected = ReplayingTrace(song);
    const fxm::TSongLength traced = Trace(song);
    EXPECT_EQ(traced.PlayLength, expected.PlayLength) << "song " << i;
    EXPECT_EQ(traced.LoopTick, expected.LoopTick) << "song " << i;
    if (expected.PlayLength > 0) ++found;
    if (expected.LoopTick > 0) ++loopLater;
  }
  // Most of them end a pass, many with an introduction before the loop.
  EXPECT_GT(found, 100);
  EXPECT_GT(loopLater, 30);
}

}  // namespace
