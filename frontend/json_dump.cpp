// JSON module dump. Every array is written up to its stored length, cut to
// the size of the array that holds it, so a module whose lengths are out of
// range still dumps only what it holds.
#include "frontend/json_dump.h"

#include <algorithm>
#include <cstdio>

namespace {

// Used by JsonQuote for the two hex digits of an escaped byte.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Entries to write: the stored length, within 0..capacity.
int32_t Count(int32_t length, int32_t capacity) { return std::clamp(length, 0, capacity); }

// Numbers are written in decimal, with a minus sign when negative.
void AddNumber(std::string& line, int32_t value) { line += std::to_string(value); }

// `"slot":` opening an item of the pattern, sample or ornament section.
void AddSlotKey(std::string& line, int slot) {
  // For slot 3 this writes "3":, which is the key of one pattern, sample or ornament entry.
  line += '"';
  AddNumber(line, slot);
  line += "\":";
}

// A row is a flat array: noise, envelope, then eight numbers per channel in the order below, so
// its width is 2 + 8 times the channel count.
std::string RowJson(const TPatternRow& row) {
  std::string s = "[";
  AddNumber(s, row.Noise);
  s += ',';
  AddNumber(s, row.Envelope);
  for (const TChannelLine& c : row.Channel) {
    for (int32_t v : {int32_t{c.Note}, int32_t{c.Sample}, int32_t{c.Ornament}, int32_t{c.Volume},
                      int32_t{c.Envelope}, int32_t{c.Command.Number}, int32_t{c.Command.Delay},
                      int32_t{c.Command.Parameter}}) {
      s += ',';
      AddNumber(s, v);
    }
  }
  s += ']';
  return s;
}

// The tone shift comes first, then flags as 0 or 1 mixed with the volume and the noise/envelope
// shift, in this fixed order.
std::string TickJson(const TSampleTick& t) {
  std::string s = "[";
  AddNumber(s, t.ToneShift);
  auto flag = [&s](bool b) { (s += ',') += BoolDigit(b); };
  auto number = [&s](int32_t v) { AddNumber(s += ',', v); };
  flag(t.ToneAccumulate);
  number(t.Volume);
  flag(t.VolumeSlide);
  flag(t.VolumeSlideUp);
  flag(t.EnvelopeOn);
  flag(t.NoiseEnvelopeAccumulate);
  number(t.NoiseEnvelopeShift);
  flag(t.ToneOn);
  flag(t.NoiseOn);
  s += ']';
  return s;
}

// `"slot":{"length":L,"loop":P,"items":[...]}` for a sample or ornament.
template <typename Item>
std::string ListJson(int slot, int32_t length, int32_t loop, int32_t count, Item item) {
  std::string s;
  AddSlotKey(s, slot);
  s += "{\"length\":";
  AddNumber(s, length);
  s += ",\"loop\":";
  AddNumber(s, loop);
  s += ",\"items\":[";
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) s += ',';
    s += item(i);
  }
  s += "]}";
  return s;
}

// Appends a section's item lines, each but the last followed by a comma;
// `close` ends the last line, or stands alone when there is no item.
void AddSection(std::vector<std::string>& lines, std::vector<std::string> items, const char* close) {
  // An empty section still needs its closing text, so the close is written as a line of its own.
  if (items.empty()) {
    lines.emplace_back(close);
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // With three items and the close "},", the first two lines end in "," and the third in "},".
    items[i] += i + 1 < items.size() ? "," : close;
    lines.push_back(std::move(items[i]));
  }
}

std::vector<std::string> PatternLines(const TModule& m) {
  std::vector<std::string> items;
  // Pattern slots run from 0 through kMaxPattern inclusive, and empty slots are skipped.
  for (int slot = 0; slot <= kMaxPattern; ++slot) {
    const PPattern p = m.Pattern(slot);
    if (p == nullptr) continue;
    std::string s;
    AddSlotKey(s, slot);
    s += '[';
    const int32_t rows = Count(p->Length, kMaxPatternRows);
    for (int32_t r = 0; r < rows; ++r) {
      if (r > 0) s += ',';
      s += RowJson(p->Rows[r]);
    }
    s += ']';
    items.push_back(std::move(s));
  }
  return items;
}

std::vector<std::string> SampleLines(const TModule& m) {
  std::vector<std::string> items;
  // Sample slots start at 1 and include kSampleSlots. Ornament slots below run from 0 to
  // kOrnamentSlots - 1.
  for (int slot = 1; slot <= kSampleSlots; ++slot) {
    const PSample p = m.Sample(slot);
    if (p == nullptr) continue;
    items.push_back(ListJson(slot, p->Length, p->Loop, Count(p->Length, kSampleTicks),
                             [p](int32_t i) { return TickJson(p->Ticks[i]); }));
  }
  return items;
}

std::vector<std::string> OrnamentLines(const TModule& m) {
  std::vector<std::string> items;
  for (int slot = 0; slot < kOrnamentSlots; ++slot) {
    const POrnament p = m.Ornament(slot);
    if (p == nullptr) continue;
    items.push_back(ListJson(slot, p->Length, p->Loop, Count(p->Length, kOrnamentSteps),
                             [p](int32_t i) { return std::to_string(p->Steps[i]); }));
  }
  return items;
}

}  // namespace

const char* BoolDigit(bool b) { return b ? "1" : "0"; }

std::string JsonQuote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 0x20 || c >= 0x7F) {
      out += "\\u00";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    } else {
      // The quote and the backslash are the only printable characters that need a backslash.
      if (c == '"' || c == '\\') out += '\\';
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::vector<std::string> ModuleJsonLines(const TModule& m) {
  std::vector<std::string> lines;
  std::string head = "{\"title\":";
  head += JsonQuote(m.Title);
  head += ",\"author\":";
  head += JsonQuote(m.Author);
  for (auto [key, value] : {std::pair{",\"noteTable\":", int32_t{m.NoteTable}},
                            {",\"delay\":", int32_t{m.InitialDelay}},
                            {",\"features\":", m.FeaturesLevel},
                            {",\"loop\":", m.Positions.Loop}}) {
    // Each setting is written as an int32_t, so narrow fields still print as numbers.
    AddNumber(head += key, value);
  }
  // The first line ends with a comma because the positions line follows it inside the same object.
  head += ',';
  lines.push_back(std::move(head));
  std::string positions = "\"positions\":[";
  // The positions are cut to 0..kMaxPositions entries, but the loop above is written as stored.
  const int32_t count = Count(m.Positions.Length, kMaxPositions);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) positions += ',';
    AddNumber(positions, m.Positions.Value[i]);
  }
  positions += "],";
  lines.push_back(std::move(positions));
  lines.emplace_back("\"patterns\":{");
  AddSection(lines, PatternLines(m), "},");
  lines.emplace_back("\"samples\":{");
  AddSection(lines, SampleLines(m), "},");
  lines.emplace_back("\"ornaments\":{");
  // The ornaments section is last, so its close also ends the top-level object.
  AddSection(lines, OrnamentLines(m), "}}");
  return lines;
}

