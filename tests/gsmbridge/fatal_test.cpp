// When spandsp cannot make a codec state, open ends the process with status
// 2 after exactly one 26-byte line on standard error. The states are made by
// a stand-in gsm0610_init that fails on a chosen call.
#include <gtest/gtest.h>

#include "gsm_natives.h"

extern int failingInitCall;  // the stand-in's 1-based call that fails

namespace {

TEST(FatalPath, NoEncoderEndsTheProcess) {
  failingInitCall = 1;
  EXPECT_EXIT(gsmNatives().open(nullptr, nullptr), ::testing::ExitedWithCode(2),
              "^    Cannot create encoder\n$");
}

TEST(FatalPath, NoDecoderEndsTheProcess) {
  failingInitCall = 2;
  EXPECT_EXIT(gsmNatives().open(nullptr, nullptr), ::testing::ExitedWithCode(2),
              "^    Cannot create decoder\n$");
}

}  // namespace
