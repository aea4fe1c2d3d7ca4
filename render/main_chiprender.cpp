/*
 * Entry point: passes the arguments after the program name, if there is one, to Chiprender, run
 * under RunMain.
 */
#include <string>
#include <vector>

#include "render/chiprender.h"
#include "runtime/run_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunMain([&args] { return Chiprender(args); });
}
