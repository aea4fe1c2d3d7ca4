// FXM song length and loop finder.
#include "importers/fxm_trace.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "importers/fxm_program.h"

namespace fxm {

namespace {

uint64_t AddressKey(uint16_t a, uint16_t b, uint16_t c) {
  return (uint64_t{a} << 32) | (uint64_t{b} << 16) | uint64_t{c};
}

uint64_t CurrentAddresses(const TPass& pass) {
  return AddressKey(pass.Channels[0].Address, pass.Channels[1].Address, pass.Channels[2].Address);
}

uint64_t TargetAddresses(const TPass& pass) {
  return AddressKey(pass.Channels[0].Target, pass.Channels[1].Target, pass.Channels[2].Target);
}

// Every channel came back through a jump or a loop, one at least through a jump.
bool AllCameBack(const TPass& pass) {
  bool anyJumped = false;
  for (const TChannel& channel : pass.Channels) {
    if (!channel.Jumped && !channel.Looped) return false;
    anyJumped = anyJumped || channel.Jumped;
  }
  return anyJumped;
}

// Ticks from now in which no channel's note ends (a counter of 0 runs 256
// ticks). They change nothing the trace looks at: the same addresses, flags
// and targets, so the same answers.
int32_t QuietTicks(const TPass& pass) {
  int32_t quiet = 256;
  for (const TChannel& channel : pass.Channels) {
    quiet = std::min<int32_t>(quiet, (channel.Counter == 0 ? 256 : channel.Counter) - 1);
  }
  return quiet;
}

void SkipTicks(TPass& pass, int32_t ticks) {
  for (TChannel& channel : pass.Channels) channel.Counter = static_cast<uint8_t>(channel.Counter - ticks);
}

// The address triples met before the channels first all came back, each
// with the first tick at which it was met (FindFXMLoop's answers). They are
// kept in order while the song runs and looked up only once the channels
// have come back, which many songs never do.
struct TLoopFinder {
  const TPass* Pass = nullptr;
  std::vector<std::pair<uint64_t, int32_t>> Met;
  std::unordered_map<uint64_t, int32_t> FirstTick;
  bool Recording = true;
  int32_t Tick = 0;

  void Record() {
    const uint64_t addresses = CurrentAddresses(*Pass);
    if (Met.empty() || Met.back().first != addresses) Met.emplace_back(addresses, Tick);
  }
  void StopRecording() {
    Recording = false;
    for (const auto& [addresses, tick] : Met) FirstTick.try_emplace(addresses, tick);
    Met = {};
  }
};

void RecordAtLoopStart(void* context) {
  auto& finder = *static_cast<TLoopFinder*>(context);
  if (finder.Recording) finder.Record();
}

}  // namespace

TSongLength TraceFXMChannel(const TSpeccyModule& image, uint16_t loadAddress) {
  TPass pass = StartPass(image, loadAddress, TMode::Trace);
  TLoopFinder finder;
  finder.Pass = &pass;
  pass.OnLoopStart = RecordAtLoopStart;
  pass.Context = &finder;
  for (int32_t ticks = 0;;) {
    if (finder.Recording) {
      finder.Tick = ticks;
      finder.Record();
    }
    // Ticks before the next note ends give this tick's answers again.
    const int32_t quiet = QuietTicks(pass);
    if (ticks + quiet > kTraceTickLimit) return {-kNotFoundPlayLength, 0};
    SkipTicks(pass, quiet);
    ticks += quiet;
    finder.Tick = ticks;   // loop start codes met while stepping
    for (int c = 0; c < kChannels; ++c) {
      TNote note;
      if (StepChannel(pass, c, note) == TStep::Stopped) return {ticks, 0};
    }
    ++ticks;
    if (ticks > kTraceTickLimit) return {-kNotFoundPlayLength, 0};
    if (AllCameBack(pass)) {
      if (finder.Recording) finder.StopRecording();
      const auto met = finder.FirstTick.find(TargetAddresses(pass));
      if (met != finder.FirstTick.end()) return {ticks - 1, met->second};
    }
  }
}

}  // namespace fxm
