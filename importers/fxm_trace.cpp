// FXM song length and loop finder.
#include "importers/fxm_trace.h"

#include <unordered_map>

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

// The address triples met before the channels first all came back, each
// with the first tick at which it was met (FindFXMLoop's answers).
struct TLoopFinder {
  const TPass* Pass = nullptr;
  std::unordered_map<uint64_t, int32_t> FirstTick;
  bool Recording = true;
  int32_t Tick = 0;

  void Record() { FirstTick.try_emplace(CurrentAddresses(*Pass), Tick); }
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
    for (int c = 0; c < kChannels; ++c) {
      TNote note;
      if (StepChannel(pass, c, note) == TStep::Stopped) return {ticks, 0};
    }
    ++ticks;
    if (ticks > kTraceTickLimit) return {-kNotFoundPlayLength, 0};
    if (AllCameBack(pass)) {
      finder.Recording = false;
      const auto met = finder.FirstTick.find(TargetAddresses(pass));
      if (met != finder.FirstTick.end()) return {ticks - 1, met->second};
    }
  }
}

}  // namespace fxm
