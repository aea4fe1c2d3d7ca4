// Headless FXM import dialog: never confirmed.
#include "core/fxmimport.h"

TFXMParams FXMParams;

void ClearStubEdit(TStubEdit& edit) { edit.Text.clear(); }

int32_t ShowFXMParams(TFXMParams& /*params*/) { return 0; }
