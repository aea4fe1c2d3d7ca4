// ".ay" mode: one song of an ".ay" container runs on the Z80 with the sound
// chip on the machine ports. The loader clears memory, puts the ROM-like
// fill and a small player routine at address 0 (DI; CALL init; then an
// IM 1 loop that calls the song's interrupt routine after every HALT, or an
// IM 2 loop when the song has none), copies the song's blocks and sets the
// registers. Each frame then runs 69,888 T-states of Z80 code, and the
// samples made are handed on after every frame.
#pragma once
#include <cstdint>

#include "z80player/ay_file.h"
#include "z80player/ports.h"
#include "z80player/voice_synth.h"
#include "z80player/z80.h"

namespace chipvoice {

constexpr int32_t kDefaultSongFrames = 15000;

// Frames to render: the command line's count, or the song's length when
// that is 0, or 15,000 when the song gives none either.
int32_t SongFrames(const TAYSong& song, int32_t requested);

// Sets up memory, registers, port handlers and the clock hook for the song:
// the ports drive `voice`, and so does a clock change.
void LoadAYSong(TZ80& cpu, TPortState& ports, TVoiceSynth& voice, const TAYImage& image,
                const TAYSong& song);

// Runs the frames (none when frames is 0 or less), handing the samples to
// the sink after every frame and whenever the buffer fills.
void PlayAYFrames(TZ80& cpu, TVoiceSynth& voice, int32_t frames, const TSampleSink& sink);

}  // namespace chipvoice
