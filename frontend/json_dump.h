// The JSON module dump: one object with the settings, the position list and
// one line per pattern, sample and ornament, so that modules can be compared
// and inspected with ordinary text tools. Only ASCII is written: string
// bytes below 0x20 or from 0x7F up are escaped as \u00XX one by one.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

// The dump's lines, each to be ended by a line feed.
std::vector<std::string> ModuleJsonLines(const TModule& module);
// The JSON string literal of `s`, quotes included.
std::string JsonQuote(const std::string& s);
// "1" for true, "0" for false.
const char* BoolDigit(bool b);
