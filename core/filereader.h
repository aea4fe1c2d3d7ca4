// The one way every core-based program gets a module file into memory.
//
// ReadModuleFile tells the module type from the file name's extension, from
// a two-module footer at the end of the file (two modules for two chips:
// identifier and size of each, then "02TS"), or from an ".ay" container
// header; it reads the first module (at most 64 KB) into the image and
// rebases FLS and SQT images. Type Unknown (0) means "not a module this
// system reads". A file that cannot be opened, or one that ends inside a
// part of fixed size (footer, ".ay" header, song entry, text, song data),
// throws TRunError.
#pragma once
#include <string>
#include <string_view>

#include "core/bytesource.h"
#include "core/image.h"
#include "core/moduletypes.h"

// Bytes of the two-module footer and its closing mark.
constexpr uint64_t kFooterSize = 16;
constexpr std::string_view kFooterMark = "02TS";

// Reads `fileName` into `image` and answers the type of module 1; `info`
// gets the size read, the second module named by a footer, and the FXM and
// ".ay" values. An extension the system does not know answers Unknown at
// once: the file is not opened, and the image and `info.Size` are not
// touched (Type2, Author and Title are always reset first).
Available_Types ReadModuleFile(TSpeccyModule& image, const std::string& fileName,
                               TModuleFileInfo& info);

// The same read from an open source; `fileName` gives only the extension.
Available_Types ReadModuleSource(TSpeccyModule& image, TByteSource& file,
                                 const std::string& fileName, TModuleFileInfo& info);

// The type a file name's extension stands for (compared in lower case;
// ".fxm" and ".ay" are both FXMFile), Unknown for any other.
Available_Types ExtensionType(const std::string& fileName);

// The lower-case extension of a file name, dot included: from the last dot
// after the last '/', where a dot that begins the name starts none.
std::string FileExtension(const std::string& fileName);

// The type a four-character footer identifier names ("PT3!" and eleven
// others), Unknown for any other.
Available_Types ModuleTypeFromId(std::string_view id);
