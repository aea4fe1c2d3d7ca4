// The headless stubs answer with their fixed values, and the globals hold
// their start-up values.
#include <gtest/gtest.h>

#include "core/dialogs.h"
#include "core/fxmimport.h"
#include "core/main.h"
#include "core/options.h"
#include "core/soundchip.h"

TEST(MessageDialog, AnswersNoToEveryQuestion) {
  const TMsgDlgType kinds[] = {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom};
  const TMsgDlgButtons sets[] = {{}, {mbYes, mbNo}, {mbOK}, {mbOK, mbCancel}, {mbYes, mbNo, mbOK, mbCancel}};
  for (TMsgDlgType kind : kinds) {
    for (TMsgDlgButtons buttons : sets) {
      // The answer does not depend on kind, button set, text or the last argument; 7 and mrNo both
      // match it, so callers take the No branch.
      EXPECT_EQ(MessageDialog("This PT 3.6 module can contain Turbo Sound data. Try to import?", kind,
                              buttons, 0),
                7);
      EXPECT_EQ(MessageDialog("", kind, buttons, 99), mrNo);
    }
  }
}

TEST(MessageDialog, EnumerationsKeepTheirNumbers) {
  EXPECT_EQ(mtWarning, 0);
  EXPECT_EQ(mtCustom, 4);
  EXPECT_EQ(mbYes, 0);
  EXPECT_EQ(mbCancel, 3);
  const TMsgDlgButtons yesNo{mbYes, mbNo};
  // TMsgDlgButtons is built from a brace list, and Contains is true only for the buttons listed in
  // it.
  EXPECT_TRUE(yesNo.Contains(mbYes));
  EXPECT_TRUE(yesNo.Contains(mbNo));
  EXPECT_FALSE(yesNo.Contains(mbOK));
  EXPECT_FALSE(yesNo.Contains(mbCancel));
}

TEST(FXMParams, StartEmptyAndAreNeverConfirmed) {
  for (const TStubEdit* edit : {&FXMParams.PlayLengthEdit, &FXMParams.LoopEdit, &FXMParams.DelayEdit,
                                &FXMParams.PatternLengthEdit, &FXMParams.NoteShiftEdit,
                                &FXMParams.ContainerByteEdit}) {
    EXPECT_TRUE(edit->Text.empty());
  }
  TFXMParams params;
  params.DelayEdit.Text = "6";
  // ShowFXMParams returns 0 even with a field filled in; ClearStubEdit empties just the one edit's
  // Text.
  EXPECT_EQ(ShowFXMParams(params), 0);
  ClearStubEdit(params.DelayEdit);
  EXPECT_TRUE(params.DelayEdit.Text.empty());
}

TEST(MainStub, StartUpValues) {
  EXPECT_TRUE(MainStub.StopAtModuleEnd);
  EXPECT_FALSE(MainStub.RepeatPattern);
  // Channels start in the order 0, 1, 2.
  EXPECT_EQ(MainStub.ChannelOrder, (TChansArray{0, 1, 2}));
}

TEST(SwapWord, ExchangesTheTwoBytes) {
  EXPECT_EQ(SwapWord(0x1234), 0x3412);
  EXPECT_EQ(SwapWord(0x00FF), 0xFF00);
  EXPECT_EQ(SwapWord(0xFF00), 0x00FF);
  EXPECT_EQ(SwapWord(0), 0);
}

TEST(Options, StartUpValues) {
  EXPECT_TRUE(Options.DetectFeaturesLevel);
  EXPECT_TRUE(Options.DetectOwnHeader);
  EXPECT_EQ(Options.InterruptFrequency, 50000);
}

TEST(RegisterChip, SettersStoreInTheirRegisters) {
  TRegisterChip chip;
  // The setters are reached through a TSoundChip reference to the chip, and Registers hands back
  // the chip's own Regs.
  TSoundChip& seam = chip;
  seam.SetMixer(0x38);
  seam.SetAmplitudeA(1);
  seam.SetAmplitudeB(2);
  seam.SetAmplitudeC(31);
  // Mixer and the A, B and C amplitudes land in register indices 7 to 10; 31 is stored as given.
  EXPECT_EQ(chip.Regs.Index[7], 0x38);
  EXPECT_EQ(chip.Regs.Index[8], 1);
  EXPECT_EQ(chip.Regs.Index[9], 2);
  EXPECT_EQ(chip.Regs.Index[10], 31);
  EXPECT_FALSE(chip.EnvelopeRunning);
  EXPECT_EQ(&seam.Registers(), &chip.Regs);
  // Every other index from 0 to 13 stays 0.
  for (int r : {0, 1, 2, 3, 4, 5, 6, 11, 12, 13}) EXPECT_EQ(chip.Regs.Index[r], 0) << r;
}

TEST(RegisterChip, EnvelopeShapeSetsRunningAndNothingClearsIt) {
  TRegisterChip chip;
  chip.SetEnvelopeShape(15);
  EXPECT_EQ(chip.Regs.Index[13], 15);
  EXPECT_TRUE(chip.EnvelopeRunning);
  chip.SetMixer(0xFF);
  chip.SetAmplitudeA(0);
  chip.SetAmplitudeB(0);
  chip.SetAmplitudeC(0);
  chip.SetEnvelopeShape(0);
  EXPECT_EQ(chip.Regs.Index[13], 0);
  // EnvelopeRunning is latched by any SetEnvelopeShape call, even with shape 0, and none of the
  // other setters resets it.
  EXPECT_TRUE(chip.EnvelopeRunning);
}
