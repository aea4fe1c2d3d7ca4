// STF reader: depack, convert, read, each step only when the one before
// succeeded.
#include "importers/stf_reader.h"

#include "importers/stf_depacker.h"
#include "importers/stf_to_stp.h"
#include "importers/stp_reader.h"

bool LoadSTF(TSpeccyModule& image, int32_t length, TModule& module) {
  int32_t size = length;
  if (!DepackSTF(image, size) || !ConvertSTFToSTP(image, size)) return false;
  return LoadSTP(image, module);
}
