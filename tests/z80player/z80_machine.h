// A processor on the heap with recording port handlers, for the unit tests.
// Every port call is logged with the T-state counter at the moment of the
// call; the input handler answers with InputByte.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "z80player/z80.h"

struct TPortCall {
  uint16_t Port;
  uint8_t Data;
  int32_t TState;
};

struct TTestMachine {
  std::unique_ptr<TZ80> Cpu = std::make_unique<TZ80>();
  std::vector<TPortCall> Outputs;
  std::vector<TPortCall> Inputs;
  uint8_t InputByte = 0xFF;

  TTestMachine();
  TTestMachine(const TTestMachine&) = delete;
  TTestMachine& operator=(const TTestMachine&) = delete;

  TZ80& cpu() { return *Cpu; }
  // Places bytes at an address (wrapping at 64 KB) and sets PC there.
  void Load(uint16_t address, std::initializer_list<uint8_t> bytes);
  void Poke(uint16_t address, std::initializer_list<uint8_t> bytes);
  // One step; returns the T-states it added.
  int32_t Step();
  uint8_t& A() { return Cpu->AFRegs->High; }
  uint8_t& F() { return Cpu->AFRegs->Low; }
  uint8_t& Mem(uint32_t address) { return Cpu->Memory.Bytes[address]; }
};
