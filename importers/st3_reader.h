// ST3 modules: compiled modules whose channel streams are already in the
// STC byte code, behind their own header, 4-byte sample ticks and tables
// of sample and ornament addresses. ConvertST3ToSTC repacks them into an
// STC image (the streams copied unchanged) and LoadSTC reads that. The
// title is the name of the optional "KSA SOFTWARE COMPILATION OF " block,
// as it stands; without the block the bytes at its place belong to the
// first sample, and the title is empty.
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/model.h"

// The title an ST3 image carries (empty without the compilation block).
std::string ST3Title(const TSpeccyModule& image);

// Rewrites the ST3 image of `length` bytes into an STC image over its
// start. False, with the image unchanged, when a table, sample, ornament
// or stream lies outside the file, a position names no pattern, the list
// is empty, or the STC image would pass 65,536 bytes.
bool ConvertST3ToSTC(TSpeccyModule& image, int32_t length);

// Converts and loads; false (the module untouched) when the conversion
// fails, otherwise LoadSTC's answer.
bool LoadST3(TSpeccyModule& image, int32_t length, TModule& module);
