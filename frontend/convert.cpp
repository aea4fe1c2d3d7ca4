// Dispatch table of the module readers, indexed by module type.
#include "frontend/convert.h"

#include <array>

#include "core/pt3_reader.h"
#include "importers/asc_reader.h"
#include "importers/fls_reader.h"
#include "importers/ftc_reader.h"
#include "importers/fxm_reader.h"
#include "importers/gtr_reader.h"
#include "importers/psc_reader.h"
#include "importers/psm_reader.h"
#include "importers/pt1_reader.h"
#include "importers/pt2_reader.h"
#include "importers/sqt_reader.h"
#include "importers/st1_reader.h"
#include "importers/st3_reader.h"
#include "importers/stc_reader.h"
#include "importers/stf_reader.h"
#include "importers/stp_reader.h"

namespace {

// A reader that takes the image and the module only.
template <bool (*Load)(const TSpeccyModule&, TModule&)>
bool ConvertImage(const TConvertInput& in, TModule& module, ModulePtr&) {
  // Adapts a reader that needs only the image to the table's signature. The `second` argument is
  // ignored, so these readers never make a second module.
  return Load(in.Image, module);
}

// A reader that also takes the number of bytes read.
template <bool (*Load)(const TSpeccyModule&, int32_t, TModule&)>
bool ConvertSized(const TConvertInput& in, TModule& module, ModulePtr&) {
  // As ConvertImage, but the reader also gets the input's byte count.
  return Load(in.Image, in.Length, module);
}

// The only entry that passes `second` on, so PT3 is the one type that can produce module 2 from
// within its reader.
bool ConvertPT3(const TConvertInput& in, TModule& module, ModulePtr& second) {
  return LoadPT3(in.Image, in.Length, module, second);
}

// ASC0 is shifted into the ASC layout in the image itself.
bool ConvertASC0(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadASC0(in.Image, in.Length, module);
}

bool ConvertST1(const TConvertInput& in, TModule& module, ModulePtr&) {
  // ST1 also receives the title and author the container reported.
  return LoadST1(in.Image, in.Length, in.Title, in.Author, module);
}

bool ConvertST3(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadST3(in.Image, in.Length, module);
}

bool ConvertSTF(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadSTF(in.Image, in.Length, module);
}

bool ConvertFXM(const TConvertInput& in, TModule& module, ModulePtr&) {
  // FXM takes its load address, play length, container byte, title and author from the input
  // instead of the byte count.
  return LoadFXM(in.Image, in.LoadAddress, in.PlayLength, in.ContainerByte, in.Title, in.Author, module);
}

// One entry per type 0..17; null: no reader for that type.
constexpr std::array<TModuleConverter, kLastModuleType + 1> kConverters = [] {
  // The table is value-initialised, so any type not assigned below stays null. The whole table is
  // built at compile time.
  std::array<TModuleConverter, kLastModuleType + 1> table{};
  table[ST1File] = ConvertST1;
  table[STCFile] = ConvertSized<LoadSTC>;
  table[ST3File] = ConvertST3;
  table[STFFile] = ConvertSTF;
  table[STPFile] = ConvertImage<LoadSTP>;
  table[FLSFile] = ConvertImage<LoadFLS>;
  table[FTCFile] = ConvertImage<LoadFTC>;
  table[PT1File] = ConvertImage<LoadPT1>;
  table[PT2File] = ConvertImage<LoadPT2>;
  table[PT3File] = ConvertPT3;
  table[GTRFile] = ConvertImage<LoadGTR>;
  table[PSMFile] = ConvertImage<LoadPSM>;
  table[FXMFile] = ConvertFXM;
  table[SQTFile] = ConvertImage<LoadSQT>;
  table[ASCFile] = ConvertImage<LoadASC>;
  // ASC0 has its own reader rather than sharing the ASC entry above.
  table[ASC0File] = ConvertASC0;
  table[PSCFile] = ConvertImage<LoadPSC>;
  return table;
}();

}  // namespace

TModuleConverter ConverterFor(Available_Types type) {
  // A type above kLastModuleType gets null instead of indexing past the table.
  return type <= kLastModuleType ? kConverters[type] : nullptr;
}

bool ConvertByType(Available_Types type, const TConvertInput& input, TModule& module,
                   ModulePtr& second) {
  const TModuleConverter convert = ConverterFor(type);
  // The null check comes first, so a type without a reader returns false without making a call.
  return convert != nullptr && convert(input, module, second);
}
