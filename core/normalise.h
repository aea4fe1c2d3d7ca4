// The last step of every module reader: brings whatever a file made of the
// module inside the ranges that the player, the writers and the JSON dump
// rely on without checking (lengths inside their arrays, loops below their
// lengths, positions naming patterns that exist, cell values in range).
// A module that is already inside those ranges is left exactly as it is.
#pragma once

#include "core/model.h"

void NormaliseModule(TModule& module);
