// Runs one of the built programs (build/bin) the way a user would: a shell
// command in a given folder, with standard output and standard error captured
// and the exit code decoded.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct TRun {
  std::string Out;
  std::string Err;
  int Code = -1;
};

// A path or argument quoted for the shell.
inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  q += s;
  q += '\'';
  return q;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `program` with `args` (already quoted as needed) in `dir`, after the
// shell commands of `setup` (for example a file-size limit), if any.
inline TRun RunProgram(const std::string& program, const std::string& dir, const std::string& args,
                       const std::string& setup = "") {
  const std::string out = dir + "/stdout.txt";
  const std::string err = dir + "/stderr.txt";
  std::string cmd = "cd ";
  cmd += Quoted(dir);
  cmd += " && ";
  if (!setup.empty()) (cmd += setup) += "; ";
  cmd += Quoted(std::string(AYT_BIN_DIR) + "/" + program);
  (cmd += ' ') += args;
  (cmd += " > ") += Quoted(out);
  (cmd += " 2> ") += Quoted(err);
  const int status = std::system(cmd.c_str());
  TRun r;
  r.Out = ReadAll(out);
  r.Err = ReadAll(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
