// Headless message dialog. The core asks its questions through
// MessageDialog; without a window nothing is shown and every question is
// answered "no", so no code path that waits for a confirmation runs.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel };

// A set of dialog buttons, one bit per TMsgDlgBtn.
struct TMsgDlgButtons {
  uint8_t Bits = 0;
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) Bits = static_cast<uint8_t>(Bits | (1u << b));
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (Bits >> b) & 1u; }
};

// The modal answers a dialog can give.
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;

// Shows nothing; answers mrNo whatever is asked.
int32_t MessageDialog(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      int32_t helpCtx);
