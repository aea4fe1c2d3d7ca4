// Replacing an output file as a whole: the bytes go to a new temporary file
// in the same folder, which is then renamed over the target. A failure
// leaves the old file (perhaps the program's own input) as it was, and no
// half-written file remains.
#pragma once
#include <string>
#include <string_view>

// Writes `bytes` as the file `path`; a failure throws TRunError.
void WriteFileReplacing(const std::string& path, std::string_view bytes);
