// Every song of every ".ay" test file for 3,000 frames, and the register
// frames of every PT3 test file: chipvoice from event to event against
// tick by tick.
#include <gtest/gtest.h>

#include "voice_forms.h"

TEST(VoiceFormsSlow, EveryAYSong) {
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  EXPECT_GE(ExpectSameAYRenders(3000, 1000), 15);
}

TEST(VoiceFormsSlow, EveryRegisterFrameFile) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  ExpectSameFrameRenders(3000, 1000);
}
