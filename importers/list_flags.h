// Samples and ornaments that some formats store as lists whose entries
// carry their own flags: where the loop starts, and where the list ends
// (looping back to its loop start, or ending on its last entry for good).
#pragma once

struct TListFlags {
  bool LoopStart = false;        // the loop begins at this entry
  bool Last = false;             // the list (or a pass through it) ends after this entry
  bool LastWithoutLoop = false;  // with Last: it ends for good, holding on this entry
};
