// Song timing: the length of a song in player ticks, and where the song
// stands after a number of ticks, measured without playing it. Speed changes
// (command 11) count as the player applies them: the row that carries one
// already lasts the new number of ticks. A position whose pattern is absent
// counts as 64 rows at the speed in force. Positions and rows are taken
// within what the model holds (at most 256 of each).
#pragma once
#include <cstdint>

#include "core/model.h"

// Ticks of all positions.
int32_t SongTicks(const TModule& module);
// Ticks of positions 0..position-1; `delay` gets the speed in force after them.
int32_t TicksBeforePosition(const TModule& module, int32_t position, int32_t& delay);
// Ticks of rows 0..rows-1 of the pattern at `position`, starting at speed
// `delay` (the rows are not limited to the pattern's length).
int32_t PatternRowTicks(const TModule& module, int32_t position, int32_t delay, int32_t rows);
// Position and row of the first line that starts at or after tick `ticks`;
// position -1 and row 0 when the song ends before.
void TickToPosition(const TModule& module, int32_t ticks, int32_t& position, int32_t& row);
