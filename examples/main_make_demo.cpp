// Writes the demo tune as a PT3 file: make_demo <out.pt3>.
#include <iostream>
#include <string>
#include <string_view>

#include "core/pt3_writer.h"
#include "examples/demo_song.h"
#include "runtime/replace_file.h"
#include "runtime/run_error.h"
#include "runtime/run_main.h"

int main(int argc, char** argv) {
  return RunMain([argc, argv] {
    // With no argument, the tune is written to demo.pt3.
    const std::string path = argc > 1 ? argv[1] : "demo.pt3";
    const ModulePtr song = BuildDemoSong();
    TSpeccyModule image;
    int32_t size = 0;
    // SavePT3 reports in `size` how many leading bytes of image.Bytes form the file; only that
    // many are written.
    if (!SavePT3(image, *song, size)) throw TRunError("the demo tune does not fit a PT3 image");
    WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(image.Bytes.data()),
                                              static_cast<size_t>(size)));
    // The byte count printed is the one SavePT3 reported.
    std::cout << "OK " << size << " bytes\n";
    return 0;
  });
}
