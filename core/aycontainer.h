// The ".ay" container as the module file reader sees it: a 20-byte header
// ("ZXAY", then the kind), the author text and a song table, all located by
// signed big-endian distances counted from the field that holds them. Two
// kinds hold tracker music: "AMAD" (FXM music placed at its load address)
// and "ST11" (ST1 music). The Z80 music kinds are read only by the Z80
// player, which has its own reader.
#pragma once
#include "core/bytesource.h"
#include "core/image.h"
#include "core/moduletypes.h"

// Reads the first song of an ".ay" container into the image and fills the
// author, the title and, for "AMAD", the FXM values of `info`. Answers
// FXMFile, ST1File, or Unknown for another kind, a distance that points
// outside the file, or an "ST11" body of the wrong size. A fixed-size read
// that the file cuts short throws TRunError.
Available_Types ReadAyContainer(TByteSource& file, TSpeccyModule& image, TModuleFileInfo& info);
