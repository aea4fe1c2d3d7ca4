// chipvoice from event to event gives the bytes of tick by tick: a few
// ".ay" songs and register-frame files here, all of them in the slow suite.
#include <gtest/gtest.h>

#include "voice_forms.h"

TEST(VoiceForms, AYSongs) {
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  EXPECT_GE(ExpectSameAYRenders(100, 1), 5);
}

TEST(VoiceForms, RegisterFrameFiles) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  ExpectSameFrameRenders(100, 2);
}
