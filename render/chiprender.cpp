#include "render/chiprender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/load_module.h"
#include "render/buffer_maker.h"
#include "render/sound_settings.h"
#include "runtime/files.h"
#include "runtime/numbers.h"
#include "runtime/replace_file.h"
#include "runtime/report_stream.h"

namespace {

enum ArgumentIndex : size_t {
  kArgModule = 0, kArgOutput = 1, kArgSeconds = 2, kArgChip = 3,
  kArgRate = 4, kArgAllocation = 5, kArgBuffer = 6,
};

constexpr int32_t kDefaultBufferSamples = 8192;
constexpr int32_t kBytesPerSample = 4;  // 16-bit left, 16-bit right
// Output does not depend on where buffers end, so one "whole output" buffer
// can be capped to keep its memory sane; the total is capped far beyond any
// song's length so that its arithmetic cannot overflow.
constexpr int64_t kMaxBufferSamples = int64_t{1} << 22;
constexpr long double kMaxTotal = 9.0e15L;

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

int Usage(std::FILE* report) {
  std::fprintf(report, "%s\n", kChiprenderUsage);
  return kExitUsage;
}

}  // namespace

int Chiprender(const std::vector<std::string>& args) {
  std::FILE* const report = ReportStream({args.size() > kArgOutput ? args[kArgOutput] : ""});
  if (args.size() < 3) return Usage(report);
  const ay::TChipTypes chip =
      args.size() > kArgChip && Upper(args[kArgChip]) == "AY" ? ay::AY_Chip : ay::YM_Chip;
  const int32_t rate = args.size() > kArgRate ? ParseInteger(args[kArgRate]) : kDefaultSampleRate;
  const int32_t allocation = args.size() > kArgAllocation ? ParseInteger(args[kArgAllocation]) : ay::kAllocABC;
  const long double seconds = ParseDecimal(args[kArgSeconds]);
  const int32_t bufferArgument =
      args.size() > kArgBuffer ? ParseInteger(args[kArgBuffer]) : kDefaultBufferSamples;
  // A rate the settings would ignore, an allocation that silences every
  // channel, or a length that is no length is refused before any file is made.
  if (rate < kMinSampleRate || rate > kMaxSampleRate || allocation < ay::kAllocMono ||
      allocation > ay::kAllocCBA || !(seconds >= 0) || std::isinf(seconds)) {
    return Usage(report);
  }

  TBufferMaker bm;
  InitRenderSettings(bm, chip, rate, allocation);
  const long double exact = rate * seconds;
  const int64_t total = exact > kMaxTotal ? static_cast<int64_t>(kMaxTotal) : std::llrint(exact);
  int64_t perBuffer = bufferArgument > 0 ? bufferArgument : total + 1;
  perBuffer = std::min({perBuffer, total + 1, kMaxBufferSamples});

  TLoadedModules modules;
  const TLoadStatus status = LoadModuleFile(args[kArgModule], modules);
  if (status != TLoadStatus::Loaded) return ReportLoadFailure(status, report);
  const int chips = modules.M2 && modules.M2->Positions.Length != 0 ? 2 : 1;
  RefuseOutputNamingInput(args[kArgOutput], {args[kArgModule]});

  bm.Interactive = false;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  AddPlayer(bm, modules.M1.get());
  if (chips == 2) AddPlayer(bm, modules.M2.get());
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = static_cast<int32_t>(perBuffer);

  std::vector<uint8_t> buffer(static_cast<size_t>(perBuffer) * kBytesPerSample);
  TOutputFile out(args[kArgOutput]);
  int64_t written = 0;
  do {
    FillBuffer(bm, buffer.data());
    int64_t n = bm.Resampler.SamplesMade;
    if (written + n > total) n = total - written;
    out.Write(buffer.data(), static_cast<size_t>(n * kBytesPerSample));  // throws at the first failure
    written += n;
  } while (!bm.AllEnded && written < total);
  out.Finish();

  const std::string line = "OK " + std::to_string(written) + " samples, " + std::to_string(chips) + " chip(s), " +
                           bm.Settings.Filter.FilterDescription + "\n";
  std::fputs(line.c_str(), report);
  return 0;
}
