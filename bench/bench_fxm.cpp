// Loads two 800-byte FXM songs many times and prints the milliseconds per
// load: three one-tick loops behind introductions of unequal length (their
// loop addresses never meet, so the whole 180,000-tick trace runs and every
// tick asks for an earlier meeting), and, for reference, the same song with
// introductions of equal length (the pass end is found).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/model.h"
#include "importers/fxm_reader.h"
#include "devkit/fxm_songs.h"

namespace {

// The unequal song with every introduction as long as the longest.
TFXMSong EqualIntroductions() {
  using namespace fxmcode;
  TFXMSong song;
  uint16_t starts[3] = {};
  for (uint16_t& start : starts) {
    start = song.Here();
    for (int i = 0; i < 130; ++i) song.Add(Note(0x0D, 255));
    song.AddLoop(Note(0x0E, 1));
  }
  song.Starts(starts[0], starts[1], starts[2]);
  return song;
}

double MillisecondsPerLoad(const TFXMSong& song, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    ModulePtr m = NewModule();
    LoadFXM(song.Image.Image, song.LoadAddress, 0, kFXMFileContainerByte, "", "", *m);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const TFXMSong unequal = fxmsongs::UnequalIntroductions();
  const TFXMSong equal = EqualIntroductions();
  std::printf("FXM load, unequal introductions (%zu bytes, no pass end): %.1f ms\n", unequal.Data().size(),
              MillisecondsPerLoad(unequal, rounds));
  std::printf("FXM load, equal introductions (%zu bytes, pass end found): %.1f ms (reference)\n",
              equal.Data().size(), MillisecondsPerLoad(equal, rounds));
  return 0;
}
