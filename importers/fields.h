// Bit fields that several module formats share: narrow two's-complement
// fields, tone shifts stored as a magnitude with a separate sign bit, and a
// note moved by a transposition the way the formats' own players move it
// (the sum wraps as a signed byte, then is held to the model's notes).
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/model.h"
#include "core/wrap.h"

// The low `bits` bits of `value` read as a two's-complement number.
constexpr int32_t SignExtend(uint32_t value, int bits) {
  const uint32_t field = value & ((1u << bits) - 1);
  const uint32_t sign = 1u << (bits - 1);
  return (field & sign) != 0 ? static_cast<int32_t>(field) - static_cast<int32_t>(1u << bits)
                             : static_cast<int32_t>(field);
}

// A 5-bit noise or envelope shift: 16..31 stand for -16..-1.
constexpr int8_t SignExtend5(uint32_t value) { return static_cast<int8_t>(SignExtend(value, 5)); }

// A 12-bit tone-shift magnitude with its sign kept apart: negated unless
// `positive`.
constexpr int16_t SignedMagnitude12(uint32_t magnitude, bool positive) {
  const auto m = static_cast<int16_t>(magnitude & 0x0FFF);
  return positive ? m : static_cast<int16_t>(-m);
}

// note + transposition taken as a signed byte, then clamped to 0..95: a sum
// of 128 or more wraps negative and so gives 0.
constexpr int8_t TransposedNote(int32_t note, int32_t transposition) {
  return static_cast<int8_t>(std::clamp<int32_t>(WrapS8(note + transposition), 0, kNoteCount - 1));
}

// A note written as a letter, a sharp bit and an octave (the editor images
// of ST1 and STF): bits 4-7 the letter 1..7 for A..G, bit 3 sharp, bits 0-2
// the octave. Sets `note` to octave * 12 + semitone (+1 when sharp) and
// answers true; false for a letter outside 1..7 and for a sharp B or E,
// which have no note.
constexpr bool LetterNote(uint8_t cell, int8_t& note) {
  constexpr int8_t kSemitones[8] = {-1, 9, 11, 0, 2, 4, 5, 7};   // -, A, B, C, D, E, F, G
  constexpr uint8_t kLetterB = 2;
  constexpr uint8_t kLetterE = 5;
  const auto letter = static_cast<uint8_t>(cell >> 4);
  const bool sharp = (cell & 0x08) != 0;
  if (letter < 1 || letter > 7) return false;
  if (sharp && (letter == kLetterB || letter == kLetterE)) return false;
  note = static_cast<int8_t>((cell & 0x07) * 12 + kSemitones[letter] + (sharp ? 1 : 0));
  return true;
}
