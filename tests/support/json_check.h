// A strict JSON syntax check for tests: one value (object, array, string,
// number, true, false or null) with optional white space around it, and
// nothing else. It answers only whether the text parses.
#pragma once
#include <cstddef>
#include <cctype>
#include <string>

class TJsonCheck {
 public:
  // Parses exactly one value at depth 0 and then requires the position to reach the end, so "1 2"
  // is refused: parsing stops at the second number.
  static bool Valid(const std::string& text) {
    TJsonCheck c(text);
    c.Space();
    if (!c.Value(0)) return false;
    c.Space();
    return c.pos_ == text.size();
  }

 private:
  // Value refuses any value more than 64 levels below the top, which bounds the recursion between
  // Value and Items.
  static constexpr int kMaxDepth = 64;

  explicit TJsonCheck(const std::string& text) : s_(text) {}

  bool At(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool Take(char c) {
    if (!At(c)) return false;
    ++pos_;
    return true;
  }
  bool Digit() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }
  void Space() {
    while (At(' ') || At('\t') || At('\n') || At('\r')) ++pos_;
  }
  bool Word(const char* w) {
    for (; *w != '\0'; ++w) {
      if (!Take(*w)) return false;
    }
    return true;
  }
  bool Digits() {
    if (!Digit()) return false;
    while (Digit()) ++pos_;
    return true;
  }
  // "-0.5e+3" passes, while "1." and ".5" fail. A leading "0" is taken alone, so in "01" the "1"
  // is left over and Valid then fails.
  bool Number() {
    Take('-');
    if (!Take('0') && !Digits()) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (!Take('"')) return false;
    while (pos_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (pos_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_++]))) return false;
        }
      } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
        return false;
      }
    }
    return false;
  }
  // Items separated by commas up to `close`; `member` items are "key": value.
  bool Items(char close, bool member, int depth) {
    Space();
    if (Take(close)) return true;
    while (true) {
      Space();
      if (member) {
        if (!String()) return false;
        Space();
        if (!Take(':')) return false;
        Space();
      }
      if (!Value(depth + 1)) return false;
      Space();
      if (Take(close)) return true;
      if (!Take(',')) return false;
    }
  }
  bool Value(int depth) {
    if (depth > kMaxDepth) return false;
    if (Take('{')) return Items('}', true, depth);
    if (Take('[')) return Items(']', false, depth);
    if (At('"')) return String();
    // Word matches the whole keyword, so "tru" or "nul" fails.
    if (At('t')) return Word("true");
    if (At('f')) return Word("false");
    if (At('n')) return Word("null");
    return Number();
  }

  // Only a reference is held, so the text must outlive the checker; Valid keeps both within one
  // call.
  const std::string& s_;
  size_t pos_ = 0;
};
