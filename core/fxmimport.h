// Headless FXM import dialog. The FXM reader fills the six texts of the one
// parameters object before it asks; the dialog is never confirmed, so the
// reader keeps the values it computed and never reads the texts back.
#pragma once
#include <cstdint>
#include <string>

struct TStubEdit {
  std::string Text;
};

struct TFXMParams {
  TStubEdit PlayLengthEdit;
  TStubEdit LoopEdit;
  TStubEdit DelayEdit;
  TStubEdit PatternLengthEdit;
  TStubEdit NoteShiftEdit;
  TStubEdit ContainerByteEdit;
};

void ClearStubEdit(TStubEdit& edit);

// Shows nothing; answers 0 (not confirmed).
int32_t ShowFXMParams(TFXMParams& params);

// The one parameters object, made at start-up with six empty texts.
extern TFXMParams FXMParams;
