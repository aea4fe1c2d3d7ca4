// The dispatch from a module type to its reader. Every reader gets the same
// input record and takes from it what its format needs; only the PT3 reader
// may make a second module. Types whose reader has not joined the table yet
// dispatch to nothing.
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/model.h"
#include "core/moduletypes.h"

struct TConvertInput {
  TConvertInput(TSpeccyModule& image, int32_t length) : Image(image), Length(length) {}
  // Module 1 of a file, with what the file reader reported for it.
  TConvertInput(TSpeccyModule& image, const TModuleFileInfo& info)
      : Image(image), Length(info.Size), LoadAddress(info.LoadAddress), PlayLength(info.PlayLength),
        ContainerByte(info.ContainerByte), Title(info.Title), Author(info.Author) {}

  TSpeccyModule& Image;
  int32_t Length = 0;            // bytes of module data in the image
  uint16_t LoadAddress = 0;      // FXM
  int32_t PlayLength = 0;        // FXM
  uint8_t ContainerByte = 0;     // FXM
  std::string Title;             // ".ay" containers
  std::string Author;
};

// A reader as the table calls it: false when the file did not convert.
using TModuleConverter = bool (*)(const TConvertInput& input, TModule& module, ModulePtr& second);

// The table entry for a type; null for types without a reader.
TModuleConverter ConverterFor(Available_Types type);

// Converts the image into `module` (and perhaps `second`). False when the
// type has no reader or the reader gave up on the file.
bool ConvertByType(Available_Types type, const TConvertInput& input, TModule& module,
                   ModulePtr& second);
