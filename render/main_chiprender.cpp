#include <string>
#include <vector>

#include "core/run_main.h"
#include "render/chiprender.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunMain([&args] { return Chiprender(args); });
}
