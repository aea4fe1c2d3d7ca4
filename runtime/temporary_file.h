// The file an output's bytes go to until they are complete. It is made in
// the folder of the file it will become, so that putting it in place is a
// link or a rename within one file system. Where the file system allows, it
// has no name at all (O_TMPFILE) until it is put in place, so nothing of it
// is left behind whatever ends the run, SIGKILL or a power cut included;
// elsewhere it has a short hidden name (".ayt<number>.tmp"), recorded for
// removal on a signal (signal_cleanup.h). Every change of a name happens
// with the clean-up signals blocked.
#pragma once
#include <sys/types.h>

#include <filesystem>

struct TTemporary {
  int Descriptor = -1;         // open for writing; -1 once placed or discarded
  std::filesystem::path Name;  // empty while it has no name
  int Slot = -1;               // its signal clean-up slot while named
};

// The old file an output replaced within a set, kept under a temporary name
// in its folder until the whole set is in place.
struct TKeptFile {
  bool Existed = false;           // there was a file to keep
  std::filesystem::path Target;   // where the new file now is; empty when none was placed
  std::filesystem::path Name;     // where the old one is kept
};

// Makes a temporary in `folder`, nameless where possible; answers 0, or the
// errno of the refusal.
int CreateTemporary(const std::filesystem::path& folder, TTemporary& t);
// The same, always with a name: the form used where O_TMPFILE is refused.
int CreateNamedTemporary(const std::filesystem::path& folder, TTemporary& t);

// Gives the complete temporary the permission bits `mode`.
int SetTemporaryMode(const TTemporary& t, mode_t mode);

// Makes the temporary the file `target`, replacing a file of that name in
// one step; answers 0, or the errno of the refusal (the temporary then stays
// as it was, for DiscardTemporary).
int PlaceTemporary(TTemporary& t, const std::filesystem::path& target);

// The same within a set: the file it replaces is kept in `kept` (exchanged
// with the temporary in one step where the file system can), so that
// RestoreKept can put it back. On a refusal nothing at `target` changed.
int PlaceKeepingOld(TTemporary& t, const std::filesystem::path& target, TKeptFile& kept);
// Puts the kept file back in place of the new one (or removes the new file
// when there was none before).
void RestoreKept(const TKeptFile& kept);
// Removes the kept old file once the whole set is in place.
void DropKept(const TKeptFile& kept);

// Closes the temporary and removes its name, if it has one.
void DiscardTemporary(TTemporary& t);
