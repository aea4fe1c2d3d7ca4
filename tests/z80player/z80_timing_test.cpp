// T-state counts of every opcode of the five pages, group by group as the
// instruction tables give them. Conditional groups are run twice: once with
// the condition holding (all flags set for Z, C, PE, M; all clear for NZ,
// NC, PO, P) and once with it failing.
#include <gtest/gtest.h>

#include <vector>

#include "z80_machine.h"

namespace {

struct TTimingGroup {
  const char* name;
  std::vector<uint8_t> opcodes;
  int32_t taken;         // T-states (the condition holding, where there is one)
  int32_t notTaken = 0;  // 0: no condition
};

// The unprefixed page.
const std::vector<TTimingGroup> kMainGroups = {
    {"NOP", {0x00}, 4},
    {"LD rr,nn", {0x01, 0x11, 0x21, 0x31}, 10},
    {"LD (rr),A / LD A,(rr)", {0x02, 0x12, 0x0A, 0x1A}, 7},
    {"LD (nn),HL / LD HL,(nn)", {0x22, 0x2A}, 16},
    {"LD (nn),A / LD A,(nn)", {0x32, 0x3A}, 13},
    {"INC rr / DEC rr", {0x03, 0x13, 0x23, 0x33, 0x0B, 0x1B, 0x2B, 0x3B}, 6},
    {"INC r / DEC r",
     {0x04, 0x0C, 0x14, 0x1C, 0x24, 0x2C, 0x3C, 0x05, 0x0D, 0x15, 0x1D, 0x25, 0x2D, 0x3D},
     4},
    {"INC (HL) / DEC (HL)", {0x34, 0x35}, 11},
    {"LD r,n", {0x06, 0x0E, 0x16, 0x1E, 0x26, 0x2E, 0x3E}, 7},
    {"LD (HL),n", {0x36}, 10},
    {"accumulator rotates", {0x07, 0x0F, 0x17, 0x1F}, 4},
    {"EX AF,AF'", {0x08}, 4},
    {"ADD HL,rr", {0x09, 0x19, 0x29, 0x39}, 11},
    {"JR e", {0x18}, 12},
    {"JR cc,e", {0x20, 0x28, 0x30, 0x38}, 12, 7},
    {"DAA CPL SCF CCF", {0x27, 0x2F, 0x37, 0x3F}, 4},
    {"LD r,(HL) / LD (HL),r", {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77}, 7},
    {"accumulator operations with (HL)", {0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE}, 7},
    {"accumulator operations with n", {0xC6, 0xCE, 0xD6, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE}, 7},
    {"RET cc", {0xC0, 0xC8, 0xD0, 0xD8, 0xE0, 0xE8, 0xF0, 0xF8}, 11, 5},
    {"POP rr", {0xC1, 0xD1, 0xE1, 0xF1}, 10},
    {"PUSH rr", {0xC5, 0xD5, 0xE5, 0xF5}, 11},
    {"JP cc,nn", {0xC2, 0xCA, 0xD2, 0xDA, 0xE2, 0xEA, 0xF2, 0xFA}, 10, 10},
    {"JP nn", {0xC3}, 10},
    {"CALL cc,nn", {0xC4, 0xCC, 0xD4, 0xDC, 0xE4, 0xEC, 0xF4, 0xFC}, 17, 10},
    {"CALL nn", {0xCD}, 17},
    {"RST p", {0xC7, 0xCF, 0xD7, 0xDF, 0xE7, 0xEF, 0xF7, 0xFF}, 11},
    {"RET", {0xC9}, 10},
    {"OUT (n),A / IN A,(n)", {0xD3, 0xDB}, 11},
    {"EXX", {0xD9}, 4},
    {"EX (SP),HL", {0xE3}, 19},
    {"JP (HL)", {0xE9}, 4},
    {"EX DE,HL", {0xEB}, 4},
    {"DI / EI", {0xF3, 0xFB}, 4},
    {"LD SP,HL", {0xF9}, 6},
};

// Register-only LD r,r' and accumulator operations: every code of
// 0x40-0xBF that names neither (HL) column nor row, HALT excepted.
std::vector<uint8_t> RegisterOnlyCodes() {
  std::vector<uint8_t> codes;
  for (int op = 0x40; op < 0xC0; ++op) {
    const bool memorySource = (op & 7) == 6;
    // An (HL) target counts only below 0x80, where bits 5-3 name the LD destination. So 0x70 (LD
    // (HL),B) and 0xB6 (OR (HL)) are dropped, 0xB0 (OR B) is kept, and 0x76 (HALT) fails both
    // tests.
    const bool memoryTarget = op < 0x80 && ((op >> 3) & 7) == 6;
    if (!memorySource && !memoryTarget) codes.push_back(static_cast<uint8_t>(op));
  }
  return codes;
}

constexpr uint16_t kCodeAddress = 0x4000;

// F that makes the condition of a cc opcode (bits 5-3) hold or fail.
uint8_t ConditionFlags(uint8_t op, bool holds) {
  // Bit 3 of a cc opcode is set for Z, C, PE and M, which need their flag set, and clear for NZ,
  // NC, PO and P. An F of all ones or all zeros serves whichever flag the code tests; for example,
  // 0xC8 (RET Z) holds with 0xFF.
  const bool needsSetFlag = ((op >> 3) & 1) != 0;
  return needsSetFlag == holds ? 0xFF : 0x00;
}

// T-states of one step running the bytes at 0x4000, B = 2.
int32_t StepTStates(std::vector<uint8_t> code, uint8_t f) {
  TTestMachine m;
  m.cpu().SP = 0x8000;
  HL(m.cpu()).SetWord(0x6000);
  // B = 2 makes DJNZ decrement to 1 and jump, which gives the taken count. HL, IX and IY point
  // memory operands at 0x6000, away from the code at 0x4000.
  BC(m.cpu()).SetWord(0x0210);
  m.cpu().IX.SetWord(0x6000);
  m.cpu().IY.SetWord(0x6000);
  m.F() = f;
  for (uint32_t k = 0; k < code.size(); ++k) m.Mem(kCodeAddress + k) = code[k];
  m.cpu().PC = kCodeAddress;
  return m.Step();
}

constexpr uint8_t kDjnz = 0x10;

// The group of an unprefixed opcode (DJNZ and HALT have none).
const TTimingGroup* MainGroupOf(uint8_t op) {
  // Built on the first call and searched after kMainGroups, because these codes are generated
  // rather than listed.
  static const TTimingGroup registerOnly{"LD r,r' and accumulator operations with r", RegisterOnlyCodes(), 4};
  for (const TTimingGroup* g = kMainGroups.data(); g != kMainGroups.data() + kMainGroups.size(); ++g)
    for (uint8_t o : g->opcodes)
      if (o == op) return g;
  for (uint8_t o : registerOnly.opcodes)
    if (o == op) return &registerOnly;
  // Codes in neither list, such as 0x10 (DJNZ) and 0x76 (HALT), get nullptr.
  return nullptr;
}

void CheckGroups(const std::vector<TTimingGroup>& groups, const std::vector<uint8_t>& prefix) {
  for (const TTimingGroup& g : groups) {
    for (uint8_t op : g.opcodes) {
      std::vector<uint8_t> code = prefix;
      code.push_back(op);
      // A notTaken of 0 marks a group without a condition, which runs once with F = 0. A
      // conditional group runs once with its condition holding and once with it failing.
      if (g.notTaken == 0) {
        EXPECT_EQ(StepTStates(code, 0x00), g.taken) << g.name << " " << std::hex << int(op);
      } else {
        EXPECT_EQ(StepTStates(code, ConditionFlags(op, true)), g.taken) << g.name << " " << std::hex << int(op);
        EXPECT_EQ(StepTStates(code, ConditionFlags(op, false)), g.notTaken) << g.name << " " << std::hex << int(op);
      }
    }
  }
}

TEST(Z80Timing, MainPage) {
  CheckGroups(kMainGroups, {});
  // 0x41 (LD B,C) is a register-only code, so this checks the generated group.
  CheckGroups({*MainGroupOf(0x41)}, {});
}

TEST(Z80Timing, Djnz) {
  // 0x10 0xFE jumps by -2 back to itself. With B = 2, B drops to 1 and the jump takes 13; with B =
  // 1, B drops to 0 and it falls through in 8.
  for (const auto& [b, t] : {std::pair<uint8_t, int32_t>{2, 13}, {1, 8}}) {
    TTestMachine m;
    BC(m.cpu()).High = b;
    m.Load(kCodeAddress, {0x10, 0xFE});
    EXPECT_EQ(m.Step(), t);
    EXPECT_EQ(m.cpu().PC, b == 1 ? kCodeAddress + 2 : kCodeAddress);
  }
}

TEST(Z80Timing, JrBackToItselfLoopsForever) {
  TTestMachine m;
  m.Load(kCodeAddress, {0x18, 0xFE});
  for (int i = 0; i < 3; ++i) {
    // After the two bytes, PC is 0x4002, and -2 takes it back to 0x4000 every time.
    EXPECT_EQ(m.Step(), 12);
    EXPECT_EQ(m.cpu().PC, kCodeAddress);
  }
}

TEST(Z80Timing, CBPage) {
  // Operand z = 6 is the byte at HL.
  struct Row {
    int x;
    int32_t reg, mem;
  };
  for (const Row row : {Row{0, 8, 15}, Row{1, 8, 12}, Row{2, 8, 15}, Row{3, 8, 15}}) {
    for (int y = 0; y < 8; ++y) {
      for (int z = 0; z < 8; ++z) {
        // x sits in bits 7-6, y in bits 5-3 and z in bits 2-0. 0x46 (x = 1, z = 6) is BIT 0,(HL)
        // at 12, and 0x06 is RLC (HL) at 15.
        const uint8_t op = static_cast<uint8_t>((row.x << 6) | (y << 3) | z);
        EXPECT_EQ(StepTStates({0xCB, op}, 0), z == 6 ? row.mem : row.reg) << std::hex << int(op);
      }
    }
  }
}

const std::vector<TTimingGroup> kEDGroups = {
    {"IN r,(C) and the IN (C) form", {0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x78, 0x70}, 12},
    {"OUT (C),r and OUT (C),0", {0x41, 0x49, 0x51, 0x59, 0x61, 0x69, 0x79, 0x71}, 12},
    {"SBC HL,rr / ADC HL,rr", {0x42, 0x52, 0x62, 0x72, 0x4A, 0x5A, 0x6A, 0x7A}, 15},
    {"LD (nn),rr / LD rr,(nn)", {0x43, 0x53, 0x63, 0x73, 0x4B, 0x5B, 0x6B, 0x7B}, 20},
    {"NEG", {0x44}, 8},
    {"RETN / RETI", {0x45, 0x4D}, 14},
    {"IM", {0x46, 0x4E, 0x66, 0x6E, 0x56, 0x76, 0x5E, 0x7E}, 8},
    {"LD I,A / LD R,A / LD A,I / LD A,R", {0x47, 0x4F, 0x57, 0x5F}, 9},
    {"RRD / RLD", {0x67, 0x6F}, 18},
    {"LDI LDD CPI CPD INI IND OUTI OUTD", {0xA0, 0xA8, 0xA1, 0xA9, 0xA2, 0xAA, 0xA3, 0xAB}, 16},
    {"INIR INDR", {0xB2, 0xBA}, 16},
};

// The repeating block instructions: 21 while they repeat, 16 at the end.
TEST(Z80Timing, EDRepeatingBlocks) {
  struct Case {
    uint8_t op;
    uint16_t bc;
    int32_t t;
  };
  // LDIR, LDDR, CPIR and CPDR count BC, so a BC of 2 repeats and a BC of 1 ends. OTIR and OTDR
  // count only B, hence 0x0210 and 0x0110.
  const Case cases[] = {
      {0xB0, 2, 21}, {0xB0, 1, 16}, {0xB8, 2, 21}, {0xB8, 1, 16},  // LDIR, LDDR
      {0xB1, 2, 21}, {0xB1, 1, 16}, {0xB9, 2, 21}, {0xB9, 1, 16},  // CPIR, CPDR (no match)
      {0xB3, 0x0210, 21}, {0xB3, 0x0110, 16},                      // OTIR
      {0xBB, 0x0210, 21}, {0xBB, 0x0110, 16},                      // OTDR
  };
  for (const Case& c : cases) {
    TTestMachine m;
    BC(m.cpu()).SetWord(c.bc);
    HL(m.cpu()).SetWord(0x6000);
    m.A() = 0x55;  // the bytes at HL are 0
    m.Load(kCodeAddress, {0xED, c.op});
    EXPECT_EQ(m.Step(), c.t) << std::hex << int(c.op) << " " << c.bc;
    // A repeating step leaves PC on the ED byte, so the next step runs the instruction again; the
    // last one moves past both bytes.
    EXPECT_EQ(m.cpu().PC, c.t == 21 ? kCodeAddress : kCodeAddress + 2);
  }
}

TEST(Z80Timing, EDPage) {
  CheckGroups(kEDGroups, {0xED});
  std::vector<uint8_t> others;
  for (int op = 0; op < 256; ++op) {
    // The six repeating codes are timed in EDRepeatingBlocks. Every other code missing from
    // kEDGroups is checked as an 8 T-state no-operation.
    bool listed = op == 0xB0 || op == 0xB8 || op == 0xB1 || op == 0xB9 || op == 0xB3 || op == 0xBB;
    for (const TTimingGroup& g : kEDGroups)
      for (uint8_t o : g.opcodes) listed = listed || o == op;
    if (!listed) others.push_back(static_cast<uint8_t>(op));
  }
  CheckGroups({{"no operation", others, 8}}, {0xED});
}

const std::vector<TTimingGroup> kIndexGroups = {
    {"LD X,nn", {0x21}, 14},
    {"LD (nn),X / LD X,(nn)", {0x22, 0x2A}, 20},
    {"INC X / DEC X", {0x23, 0x2B}, 10},
    {"ADD X,rr", {0x09, 0x19, 0x29, 0x39}, 15},
    {"INC / DEC XH, XL", {0x24, 0x25, 0x2C, 0x2D}, 8},
    {"LD XH,n / LD XL,n", {0x26, 0x2E}, 11},
    {"INC (X+d) / DEC (X+d)", {0x34, 0x35}, 23},
    {"LD (X+d),n", {0x36}, 19},
    {"LD r,(X+d)", {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E}, 19},
    {"LD (X+d),r", {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77}, 19},
    {"operations with (X+d)", {0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE}, 19},
    {"loads with XH and XL",
     {0x44, 0x45, 0x4C, 0x4D, 0x54, 0x55, 0x5C, 0x5D, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x67, 0x68, 0x69, 0x6A, 0x6B,
      0x6C, 0x6D, 0x6F, 0x7C, 0x7D},
     8},
    {"operations with XH and XL",
     {0x84, 0x85, 0x8C, 0x8D, 0x94, 0x95, 0x9C, 0x9D, 0xA4, 0xA5, 0xAC, 0xAD, 0xB4, 0xB5, 0xBC, 0xBD},
     8},
    {"POP X", {0xE1}, 14},
    {"PUSH X", {0xE5}, 15},
    {"EX (SP),X", {0xE3}, 23},
    {"JP (X)", {0xE9}, 8},
    {"LD SP,X", {0xF9}, 10},
    {"a prefix before a prefix", {0xDD, 0xED, 0xFD}, 4},
    {"HALT", {0x76}, 8},
};

TEST(Z80Timing, IndexPages) {
  for (uint8_t prefix : {uint8_t{0xDD}, uint8_t{0xFD}}) {
    CheckGroups(kIndexGroups, {prefix});
    // Every other code: the unprefixed count + 4, conditions included.
    std::vector<TTimingGroup> others;
    for (int op = 0; op < 256; ++op) {
      // 0xCB starts the indexed CB page, which IndexCBPage times.
      bool listed = op == 0xCB;
      for (const TTimingGroup& g : kIndexGroups)
        for (uint8_t o : g.opcodes) listed = listed || o == op;
      if (listed) continue;
      const uint8_t code = static_cast<uint8_t>(op);
      if (code == kDjnz) {
        // DJNZ has no entry in MainGroupOf, so its taken count with B = 2 (13) plus the prefix's 4
        // is given here.
        others.push_back({"DJNZ taken (B = 2)", {code}, 13 + 4});
        continue;
      }
      const TTimingGroup* g = MainGroupOf(code);
      ASSERT_NE(g, nullptr) << std::hex << op;
      // Each remaining code costs its unprefixed count plus 4 for both outcomes. DD C9 (RET) takes
      // 14, and DD 20 (JR NZ) takes 16 when taken and 11 when not.
      others.push_back({g->name, {code}, g->taken + 4, g->notTaken == 0 ? 0 : g->notTaken + 4});
    }
    CheckGroups(others, {prefix});
  }
}

TEST(Z80Timing, IndexCBPage) {
  for (uint8_t prefix : {uint8_t{0xDD}, uint8_t{0xFD}}) {
    for (int op = 0; op < 256; ++op) {
      // x = 1 is BIT, at 20 T-states. Every other form takes 23, with or without a register copy;
      // for example, DD CB 02 46 takes 20 and DD CB 02 C6 takes 23.
      const int32_t want = (op >> 6) == 1 ? 20 : 23;
      EXPECT_EQ(StepTStates({prefix, 0xCB, 0x02, static_cast<uint8_t>(op)}, 0), want) << std::hex << op;
    }
  }
}

}  // namespace
