// FXM byte code, one code at a time.
#include "importers/fxm_program.h"

namespace fxm {

namespace {

// EndLoop subtracts this from the body address on top of the stack. Target then names the loop
// start code itself, which is where the trace records address triples at loop start codes.
constexpr uint16_t kTargetBehindLoopStart = 2;   // a loop's body follows its 2-byte start code

// Refuses a word once the stack holds kStackWords. The caller then returns false, which stops the
// pass instead of letting the stack grow.
bool Push(TChannel& channel, uint16_t word) {
  if (channel.Stack.size() >= kStackWords) return false;
  channel.Stack.push_back(word);
  return true;
}

// An empty stack gives false and leaves `word` unchanged. kReturn pops straight into the channel's
// address.
bool Pop(TChannel& channel, uint16_t& word) {
  if (channel.Stack.empty()) return false;
  word = channel.Stack.back();
  channel.Stack.pop_back();
  return true;
}

// Code 0x83: the count below the top goes down; while its low 8 bits are not
// 0 the body runs again from the address on top.
bool EndLoop(TChannel& channel, uint16_t at) {
  std::vector<uint16_t>& stack = channel.Stack;
  // Fewer than two words stops the pass, because the count and the body address are both needed.
  if (stack.size() < 2) return false;
  uint16_t& count = stack[stack.size() - 2];
  // Only the low byte counts. A count of 3 goes 2, 1, 0, so the body runs 3 times; a count of 0
  // wraps to 0xFF and the body runs 256 times.
  count = static_cast<uint16_t>(count - 1);
  if ((count & 0xFF) != 0) {
    channel.Address = stack.back();
    channel.Looped = true;
    channel.Target = static_cast<uint16_t>(stack.back() - kTargetBehindLoopStart);
  } else {
    // Both loop words are dropped, and execution goes on past the one-byte end code.
    stack.resize(stack.size() - 2);
    channel.Address = static_cast<uint16_t>(at + 1);
  }
  return true;
}

// Runs the control code at the channel's address; false when it breaks a bound.
bool RunControlCode(TPass& pass, TChannel& channel, uint8_t code) {
  const TSpeccyModule& image = *pass.Image;
  const uint16_t at = channel.Address;
  // Both operand forms are read up front; each code uses at most one of them.
  const uint8_t byte = image.Byte(at + 1u);
  const uint16_t word = image.Word(at + 1u);
  const bool trace = pass.Mode == TMode::Trace;
  const bool build = pass.Mode == TMode::Build;
  // Advances past the whole code, opcode included: 1, 2 or 3 bytes.
  auto next = [&](uint16_t length) { channel.Address = static_cast<uint16_t>(at + length); };
  switch (code) {
    case kJump:
      channel.Address = word;
      channel.Jumped = true;
      channel.Target = word;
      return true;
    case kCall:
      // The return address lies past the 3-byte call code.
      if (!Push(channel, static_cast<uint16_t>(at + 3))) return false;
      channel.Address = word;
      return true;
    case kLoopStart:
      // The hook sees the channel still on the loop start code, before its stack or address
      // changes.
      if (pass.OnLoopStart != nullptr) pass.OnLoopStart(pass.Context);
      // The count goes first and the body address second, the order EndLoop relies on.
      if (!Push(channel, byte) || !Push(channel, static_cast<uint16_t>(at + 2))) return false;
      next(2);
      return true;
    case kLoopEnd:
      return EndLoop(channel, at);
    case kReturn:
      return Pop(channel, channel.Address);
    case kSetNoise:
      if (build) pass.Noise = byte;
      next(2);
      return true;
    case kAddNoise:
      // The sum wraps in 8 bits, then the mask applies: noise 0x1C plus 0x08 under mask 0x1F gives
      // 0x04.
      if (build) pass.Noise = static_cast<uint8_t>((pass.Noise + byte) & pass.ContainerByte);
      next(2);
      return true;
    case kSetMixer:
      // Only the tone-off and noise-off bits are kept.
      channel.Mixer = static_cast<uint8_t>(byte & kMixerBits);
      next(2);
      return true;
    case kSetOrnament:
      channel.OrnamentAddress = word;
      next(3);
      return true;
    case kSetSample:
      channel.SampleAddress = word;
      next(3);
      return true;
    case kSetTransposition:
      channel.Transposition = byte;
      next(2);
      return true;
    case kAddTransposition:
      channel.Transposition = static_cast<uint8_t>(channel.Transposition + byte);
      next(2);
      return true;
    case kRepeatSuppressionOn:
    case kRepeatSuppressionOff:
      if (build) {
        channel.RepeatSuppression = code == kRepeatSuppressionOn;
        // A cleared latch makes BuildFXMRow write the next note even when it repeats the last one.
        channel.Latch = false;
      }
      next(1);
      return true;
    case kSkipWord:
      next(3);
      return true;
    case kPushTransposition:
      next(1);
      // The transposition is pushed sign-extended to 16 bits. Trace mode leaves the stack alone
      // for both push and pop.
      return trace || Push(channel, static_cast<uint16_t>(static_cast<int8_t>(channel.Transposition)));
    case kPopTransposition: {
      next(1);
      if (trace) return true;
      uint16_t value = 0;
      if (!Pop(channel, value)) return false;
      // Keeping only the low byte undoes the sign extension of the push.
      channel.Transposition = static_cast<uint8_t>(value & 0xFF);
      return true;
    }
    default:
      // Codes above 0x90 act as one-byte codes that do nothing.
      next(1);
      return true;
  }
}

}  // namespace

TPass StartPass(const TSpeccyModule& image, uint16_t loadAddress, TMode mode, uint8_t containerByte) {
  TPass pass;
  pass.Image = &image;
  pass.Mode = mode;
  pass.ContainerByte = containerByte;
  for (int c = 0; c < kChannels; ++c) {
    // Channel c starts at the word stored at loadAddress + 2c.
    pass.Channels[static_cast<size_t>(c)].Address = image.Word(loadAddress + 2u * static_cast<uint32_t>(c));
  }
  return pass;
}

bool RunToNote(TPass& pass, int c, TNote& note) {
  TChannel& channel = pass.Channels[static_cast<size_t>(c)];
  // Two budgets bound the loop: kStepCodeBudget codes per call and CodesLeft per pass. Meeting
  // either, or a failing control code, stops the pass for every channel.
  for (uint32_t codes = 0; !pass.Stopped; ++codes) {
    if (codes == kStepCodeBudget || pass.CodesLeft == 0) break;
    --pass.CodesLeft;
    const uint16_t at = channel.Address;
    const uint8_t code = pass.Image->Byte(at);
    if (code <= kLastNote) {
      // The byte after a note or rest code is its duration, and the address moves past both.
      note = TNote{code, pass.Image->Byte(at + 1u)};
      channel.Address = static_cast<uint16_t>(at + 2);
      return true;
    }
    if (!RunControlCode(pass, channel, code)) break;
  }
  // Once Stopped is set, every later call skips the loop and returns false.
  pass.Stopped = true;
  return false;
}

TStep StepChannel(TPass& pass, int c, TNote& note) {
  TChannel& channel = pass.Channels[static_cast<size_t>(c)];
  // The counter wraps in 8 bits, so a duration of 0 runs out only after 256 ticks. The initial
  // counter of 1 makes the first tick fetch a note at once.
  channel.Counter = static_cast<uint8_t>(channel.Counter - 1);
  if (channel.Counter != 0) return TStep::Sounding;
  // The flags describe only the step just run, which the trace reads after each tick.
  channel.Jumped = false;
  channel.Looped = false;
  if (!RunToNote(pass, c, note)) return TStep::Stopped;
  channel.Counter = note.Duration;
  return TStep::NewNote;
}

}  // namespace fxm
