// Headless message dialog: always "no".
#include "core/dialogs.h"

int32_t MessageDialog(const std::string& /*msg*/, TMsgDlgType /*dlgType*/,
                      TMsgDlgButtons /*buttons*/, int32_t /*helpCtx*/) {
  return mrNo;
}
