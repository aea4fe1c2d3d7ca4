// What an output name reaches, worked out before anything is written, the way
// the system resolves it: symbolic links are followed one by one (folders
// through realpath), so that a name reaching one of the process's own
// descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a
// link to one of them) is told from a file of that name. A link loop is
// refused as the system refuses it.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

enum class TOutputKind {
  File,        // a regular file, existing or not: replaced whole through a temporary
  Descriptor,  // a descriptor the process holds: written through a duplicate of it
  Device,      // anything else that exists (device, FIFO, folder): opened by name
};

struct TOutputTarget {
  TOutputKind Kind = TOutputKind::File;
  std::filesystem::path File;  // File: the file the bytes become, links followed
  int Descriptor = -1;         // Descriptor: its number
  bool Exists = false;         // File: it exists now; the others always
  dev_t DeviceId = 0;          // identity of what exists
  ino_t Inode = 0;
  mode_t Mode = 0;             // File: permission bits of the existing file
};

// The folder that holds `file`: its parent, or "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// What `path` reaches. Throws TRunError for an empty name and for a loop of
// links; any other name the system refuses is refused later, when it is
// opened or its temporary made, with the system's reason.
TOutputTarget ResolveOutput(const std::string& path);

// True when writing both would lose the bytes of one: the same regular file
// (by identity, or for files not yet made by the path they would be made
// at), and at least one of the two replaced by a rename. Devices, pipes and
// descriptors written in turn keep both.
bool SameOutputFile(const TOutputTarget& a, const TOutputTarget& b);
