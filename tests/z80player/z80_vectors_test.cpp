// The per-instruction vectors of the third-party Z80 test set (z80-vectors.in and
// z80-vectors.expected): registers, changed memory, T-states and the port
// writes must match, except where this processor follows its own rules on
// purpose (the table kRuleDifferences). MEMPTR, IFF2, the halted flag and
// the bus events other than port writes are not modelled and not compared.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "z80_machine.h"

namespace {

// Every test starts with the counter here, past the interrupt window, in a
// frame long enough that no test reaches its end.
constexpr int32_t kStartTState = 1000;
constexpr int32_t kLongFrame = 1 << 30;

struct TMemoryBlock {
  uint16_t address;
  std::vector<uint8_t> bytes;
};

// One side of a vector: the registers and what memory holds.
struct TVectorState {
  uint16_t af = 0, bc = 0, de = 0, hl = 0, af2 = 0, bc2 = 0, de2 = 0, hl2 = 0, ix = 0, iy = 0, sp = 0, pc = 0;
  uint8_t i = 0, r = 0;
  bool iff1 = false;
  int im = 0;
  int32_t tstates = 0;
  std::vector<TMemoryBlock> memory;
};

struct TPortEvent {
  uint16_t port;
  uint8_t data;
};

struct TVectorTest {
  std::string name;
  TVectorState in, out;
  std::vector<TPortEvent> reads, writes;
};

// What a rule of this processor makes differ from the vector.
struct TRuleDifference {
  const char* first;  // test names from first to last (same length; the
  const char* last;   // suffix after '_' is ignored)
  uint8_t ignoredFlags = 0;
  bool ignoreIFF1 = false;
  int32_t shortPerRepeat = 0;  // T-states a repeating step takes less than on the chip
  bool noOperation = false;    // here an 8-T-state no-operation of two bytes
  const char* reason = "";
};

constexpr uint8_t kBitFlags = kFlagS | kFlagPV | kFlag5 | kFlag3;
constexpr uint8_t kFlags53 = kFlag5 | kFlag3;
constexpr uint8_t kAllButZ = static_cast<uint8_t>(~kFlagZ);
constexpr char kOutBlockRule[] = "the block output instructions only set N and Z (Z cleared while B is not 0)";
constexpr char kInRepeatRule[] = "INIR and INDR take 16 T-states also when they repeat (21 on the chip)";
constexpr char kNegMirror[] = "mirror code of NEG: a no-operation here";
constexpr char kRetnMirror[] = "mirror code of RETN: a no-operation here";

// clang-format off
const TRuleDifference kRuleDifferences[] = {
    {.first = "37", .last = "37", .ignoredFlags = kFlags53, .reason = "SCF takes bits 5/3 from A alone"},
    {.first = "3f", .last = "3f", .ignoredFlags = kFlags53, .reason = "CCF takes bits 5/3 from A alone"},
    {.first = "cb40", .last = "cb7f", .ignoredFlags = kBitFlags, .reason = "BIT sets Z, H and N only; S, P/V and bits 5/3 keep their values"},
    {.first = "ddcb40", .last = "ddcb7f", .ignoredFlags = kBitFlags, .reason = "BIT n,(IX+d) follows the same BIT rule"},
    {.first = "fdcb40", .last = "fdcb7f", .ignoredFlags = kBitFlags, .reason = "BIT n,(IY+d) follows the same BIT rule"},
    {.first = "eda0", .last = "eda0", .ignoredFlags = kFlags53, .reason = "LDI keeps bits 5/3"},
    {.first = "eda8", .last = "eda8", .ignoredFlags = kFlags53, .reason = "LDD keeps bits 5/3"},
    {.first = "edb0", .last = "edb0", .ignoredFlags = kFlags53, .reason = "LDIR keeps bits 5/3"},
    {.first = "edb8", .last = "edb8", .ignoredFlags = kFlags53, .reason = "LDDR keeps bits 5/3"},
    {.first = "eda3", .last = "eda3", .ignoredFlags = kAllButZ, .reason = kOutBlockRule},
    {.first = "edab", .last = "edab", .ignoredFlags = kAllButZ, .reason = kOutBlockRule},
    {.first = "edb3", .last = "edb3", .ignoredFlags = kAllButZ, .reason = kOutBlockRule},
    {.first = "edbb", .last = "edbb", .ignoredFlags = kAllButZ, .reason = kOutBlockRule},
    {.first = "edb2", .last = "edb2", .shortPerRepeat = 5, .reason = kInRepeatRule},
    {.first = "edba", .last = "edba", .shortPerRepeat = 5, .reason = kInRepeatRule},
    {.first = "ed45", .last = "ed45", .ignoreIFF1 = true, .reason = "RETN leaves IFF1 alone (there is no IFF2)"},
    {.first = "ed4c", .last = "ed4c", .noOperation = true, .reason = kNegMirror},
    {.first = "ed54", .last = "ed54", .noOperation = true, .reason = kNegMirror},
    {.first = "ed5c", .last = "ed5c", .noOperation = true, .reason = kNegMirror},
    {.first = "ed64", .last = "ed64", .noOperation = true, .reason = kNegMirror},
    {.first = "ed6c", .last = "ed6c", .noOperation = true, .reason = kNegMirror},
    {.first = "ed74", .last = "ed74", .noOperation = true, .reason = kNegMirror},
    {.first = "ed7c", .last = "ed7c", .noOperation = true, .reason = kNegMirror},
    {.first = "ed55", .last = "ed55", .noOperation = true, .reason = kRetnMirror},
    {.first = "ed5d", .last = "ed5d", .noOperation = true, .reason = kRetnMirror},
    {.first = "ed65", .last = "ed65", .noOperation = true, .reason = kRetnMirror},
    {.first = "ed6d", .last = "ed6d", .noOperation = true, .reason = kRetnMirror},
    {.first = "ed75", .last = "ed75", .noOperation = true, .reason = kRetnMirror},
    {.first = "ed7d", .last = "ed7d", .noOperation = true, .reason = kRetnMirror},
};
// clang-format on

const TRuleDifference* RuleFor(const std::string& name) {
  const std::string base = name.substr(0, name.find('_'));
  for (const TRuleDifference& rule : kRuleDifferences) {
    const std::string first = rule.first;
    if (base.size() == first.size() && base >= first && base <= rule.last) return &rule;
  }
  return nullptr;
}

uint16_t Hex(const std::string& s) { return static_cast<uint16_t>(std::stoul(s, nullptr, 16)); }

// "AF BC DE HL AF' BC' DE' HL' IX IY SP PC MEMPTR" and
// "I R IFF1 IFF2 IM halted tstates".
bool ReadRegisters(std::istream& in, TVectorState& s) {
  std::string w[13];
  for (std::string& x : w) in >> x;
  std::string i, r, iff1, iff2, im, halted;
  in >> i >> r >> iff1 >> iff2 >> im >> halted >> s.tstates;
  if (!in) return false;
  uint16_t* regs[12] = {&s.af, &s.bc, &s.de, &s.hl, &s.af2, &s.bc2, &s.de2, &s.hl2, &s.ix, &s.iy, &s.sp, &s.pc};
  for (int k = 0; k < 12; ++k) *regs[k] = Hex(w[k]);
  s.i = static_cast<uint8_t>(Hex(i));
  s.r = static_cast<uint8_t>(Hex(r));
  s.iff1 = iff1 != "0";
  s.im = std::stoi(im);
  return true;
}

// Memory lines "address byte ... -1", then a lone "-1" (input) or a blank
// line (expected output) ends the list.
void ReadMemory(std::istream& in, TVectorState& s, bool endsWithMinusOne) {
  std::string line;
  std::getline(in, line);  // rest of the register line
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) {
      if (!endsWithMinusOne) return;
      continue;
    }
    if (first == "-1") return;
    TMemoryBlock block{Hex(first), {}};
    std::string b;
    while (words >> b && b != "-1") block.bytes.push_back(static_cast<uint8_t>(Hex(b)));
    s.memory.push_back(block);
  }
}

std::vector<TVectorTest> ReadVectorTests() {
  const std::string dir = std::string(AYT_Z80_FILES_DIR) + "/";
  std::ifstream in(dir + "z80-vectors.in");
  std::ifstream expected(dir + "z80-vectors.expected");
  std::vector<TVectorTest> tests;
  std::string name;
  while (in >> name) {
    TVectorTest t;
    t.name = name;
    if (!ReadRegisters(in, t.in)) break;
    ReadMemory(in, t.in, true);
    tests.push_back(t);
  }
  size_t index = 0;
  while (expected >> name && index < tests.size()) {
    TVectorTest& t = tests[index++];
    EXPECT_EQ(name, t.name);
    std::string line;
    std::getline(expected, line);
    // Event lines start with blanks; the register line does not.
    while (expected.peek() == ' ') {
      std::getline(expected, line);
      std::istringstream words(line);
      std::string time, type, address, data;
      words >> time >> type >> address >> data;
      if (type == "PR") t.reads.push_back({Hex(address), static_cast<uint8_t>(Hex(data))});
      if (type == "PW") t.writes.push_back({Hex(address), static_cast<uint8_t>(Hex(data))});
    }
    ReadRegisters(expected, t.out);
    ReadMemory(expected, t.out, false);
  }
  return tests;
}

// The port traffic of one vector, the processor's context: input answers
// come from the vector's port reads, in order.
struct TVectorPorts {
  const std::vector<TPortEvent>* pendingReads = nullptr;
  size_t readIndex = 0;
  std::vector<TPortEvent> writesSeen;
};

void VectorOut(TZ80& cpu, uint16_t port, uint8_t v) {
  static_cast<TVectorPorts*>(cpu.Context)->writesSeen.push_back({port, v});
}

void VectorIn(TZ80& cpu, uint16_t port, uint8_t& v) {
  TVectorPorts& io = *static_cast<TVectorPorts*>(cpu.Context);
  if (io.readIndex < io.pendingReads->size()) {
    EXPECT_EQ((*io.pendingReads)[io.readIndex].port, port);
    v = (*io.pendingReads)[io.readIndex++].data;
  } else {
    ADD_FAILURE() << "unexpected port read " << port;
  }
}

void SetUpState(TZ80& cpu, const TVectorState& s) {
  cpu.AFStorage[0].SetWord(s.af);
  cpu.CommonRegisterStorage[0].BC.SetWord(s.bc);
  cpu.CommonRegisterStorage[0].DE.SetWord(s.de);
  cpu.CommonRegisterStorage[0].HL.SetWord(s.hl);
  cpu.AFStorage[1].SetWord(s.af2);
  cpu.CommonRegisterStorage[1].BC.SetWord(s.bc2);
  cpu.CommonRegisterStorage[1].DE.SetWord(s.de2);
  cpu.CommonRegisterStorage[1].HL.SetWord(s.hl2);
  cpu.IX.SetWord(s.ix);
  cpu.IY.SetWord(s.iy);
  cpu.SP = s.sp;
  cpu.PC = s.pc;
  cpu.I = s.i;
  cpu.R = s.r;
  cpu.RBit7 = s.r & 0x80;
  cpu.IFF1 = s.iff1;
  cpu.InterruptMode = s.im;
  for (const TMemoryBlock& b : s.memory)
    for (size_t k = 0; k < b.bytes.size(); ++k) cpu.Memory.Bytes[(b.address + k) & 0xFFFF] = b.bytes[k];
}

void RunOne(const TVectorTest& t, const TRuleDifference* rule) {
  SCOPED_TRACE(t.name);
  auto cpu = std::make_unique<TZ80>();
  cpu->OutPortHandler = VectorOut;
  cpu->InPortHandler = VectorIn;
  cpu->FrameLength = kLongFrame;
  cpu->TStateCounter = kStartTState;
  TVectorPorts io;
  io.pendingReads = &t.reads;
  cpu->Context = &io;
  SetUpState(*cpu, t.in);
  std::vector<uint8_t> expectedMemory(cpu->Memory.Bytes.begin(), cpu->Memory.Bytes.begin() + 0x10000);
  for (const TMemoryBlock& b : t.out.memory)
    for (size_t k = 0; k < b.bytes.size(); ++k) expectedMemory[(b.address + k) & 0xFFFF] = b.bytes[k];

  // The vector's T-states decide how many steps run; a repeating step that
  // is shorter here by rule counts as long as on the chip.
  int32_t elapsed = 0;
  while (elapsed < t.in.tstates) {
    const uint16_t pc = cpu->PC;
    const int32_t before = cpu->TStateCounter;
    Z80Step(*cpu);
    elapsed += cpu->TStateCounter - before;
    if (rule != nullptr && cpu->PC == pc) elapsed += rule->shortPerRepeat;
  }

  const uint8_t flagMask = static_cast<uint8_t>(~(rule != nullptr ? rule->ignoredFlags : 0));
  const TVectorState& e = t.out;
  EXPECT_EQ(cpu->AFRegs->High, e.af >> 8);
  EXPECT_EQ(cpu->AFRegs->Low & flagMask, e.af & flagMask) << "F";
  EXPECT_EQ(BC(*cpu).Word(), e.bc);
  EXPECT_EQ(DE(*cpu).Word(), e.de);
  EXPECT_EQ(HL(*cpu).Word(), e.hl);
  EXPECT_EQ(cpu->AltAFRegs->Word(), e.af2);
  EXPECT_EQ(cpu->AltCommonRegs->BC.Word(), e.bc2);
  EXPECT_EQ(cpu->AltCommonRegs->DE.Word(), e.de2);
  EXPECT_EQ(cpu->AltCommonRegs->HL.Word(), e.hl2);
  EXPECT_EQ(cpu->IX.Word(), e.ix);
  EXPECT_EQ(cpu->IY.Word(), e.iy);
  EXPECT_EQ(cpu->SP, e.sp);
  EXPECT_EQ(cpu->PC, e.pc);
  EXPECT_EQ(cpu->I, e.i);
  EXPECT_EQ(cpu->R, e.r);
  if (rule == nullptr || !rule->ignoreIFF1) {
    EXPECT_EQ(cpu->IFF1, e.iff1);
  }
  EXPECT_EQ(cpu->InterruptMode, e.im);
  EXPECT_EQ(elapsed, e.tstates);
  EXPECT_EQ(io.readIndex, t.reads.size()) << "port reads";
  ASSERT_EQ(io.writesSeen.size(), t.writes.size()) << "port writes";
  for (size_t k = 0; k < io.writesSeen.size(); ++k) {
    EXPECT_EQ(io.writesSeen[k].port, t.writes[k].port);
    EXPECT_EQ(io.writesSeen[k].data, t.writes[k].data);
  }
  for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(cpu->Memory.Bytes[a], expectedMemory[a]) << "memory at " << a;
}

// What a two-byte no-operation leaves: PC and R advanced by 2, 8 T-states,
// nothing else changed, no port access.
TVectorTest AsNoOperation(const TVectorTest& t) {
  TVectorTest n = t;
  n.out = t.in;
  n.out.memory.clear();
  n.out.pc = static_cast<uint16_t>(t.in.pc + 2);
  n.out.r = static_cast<uint8_t>((t.in.r & 0x80) | ((t.in.r + 2) & 0x7F));
  n.out.tstates = 8;
  n.reads.clear();
  n.writes.clear();
  return n;
}

TEST(Z80Vectors, MatchExceptWhereTheRulesDiffer) {
  const std::vector<TVectorTest> tests = ReadVectorTests();
  ASSERT_FALSE(tests.empty());
  for (const TVectorTest& t : tests) {
    const TRuleDifference* rule = RuleFor(t.name);
    if (rule != nullptr && rule->noOperation) {
      RunOne(AsNoOperation(t), rule);
    } else {
      RunOne(t, rule);
    }
  }
}

TEST(Z80Vectors, EveryRuleDifferenceNamesAVector) {
  const std::vector<TVectorTest> tests = ReadVectorTests();
  for (const TRuleDifference& rule : kRuleDifferences) {
    bool named = false;
    for (const TVectorTest& t : tests) named = named || RuleFor(t.name) == &rule;
    EXPECT_TRUE(named) << rule.first << ": " << rule.reason;
  }
}

}  // namespace
