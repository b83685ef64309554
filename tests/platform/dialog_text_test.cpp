/*
 * Checks message boxes without a screen, the fatal exit, the system names and the text
 * conversions. The headless answer is shared state that stays set until it is cleared, so the
 * dialog test clears it at the start and again before it checks the defaults. The conversions
 * replace what they cannot represent and carry on.
 */
#include <gtest/gtest.h>

#include "platform/dialog/Dialog.h"
#include "platform/sysinfo/SysInfo.h"
#include "platform/text/CodePage.h"

namespace zk {
namespace {

TEST(Dialog, HeadlessBoxesWriteToStderrAndAnswerAsConfigured) {
  ClearHeadlessAnswer();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("Question", "Overwrite?", DialogButtons::YesNo), DialogAnswer::Yes);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Question] Overwrite?\n");
  SetHeadlessAnswer(DialogAnswer::No);
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::YesNo), DialogAnswer::No);
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::YesNoCancel), DialogAnswer::No);
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::Ok), DialogAnswer::Ok);  // not one of the buttons
  SetHeadlessAnswer(DialogAnswer::Ignore);
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::AbortRetryIgnore), DialogAnswer::Ignore);
  ClearHeadlessAnswer();
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::AbortRetryIgnore), DialogAnswer::Abort);
  EXPECT_EQ(HeadlessAnswerFor(DialogButtons::RetryCancel), DialogAnswer::Retry);
}

TEST(Dialog, FatalExitIsNeverSuccess) {
  // The call ends the process, so gtest runs it in a child and checks exit code and stderr there.
  EXPECT_EXIT(FatalAppExit("cannot go on"), ::testing::ExitedWithCode(FatalExitCode), "cannot go on");
}

TEST(SysInfo, NamesAreNeverEmpty) {
  EXPECT_FALSE(GetComputerName().empty());
  EXPECT_FALSE(GetUserName().empty());
}

TEST(CodePage, ConversionsRoundTrip) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
  EXPECT_EQ(AnsiToWide("\x80\x9f\xa0\xff"), u"\u20ac\u0178\u00a0\u00ff");
  // U+0159 has no place in the code page and becomes "?".
  EXPECT_EQ(WideToAnsi(u"\u0159x"), "?x");
  const std::u16string mixed = u"a\u00e9\u20ac\U0001F600z";
  // The surrogate pair joins into one four-byte sequence.
  EXPECT_EQ(WideToUtf8(mixed), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(mixed)), mixed);
  EXPECT_EQ(AnsiToUtf8("\x80"), "\xe2\x82\xac");
  // Damaged input never breaks the conversion.
  EXPECT_EQ(Utf8ToWide("a\xc3"), u"a\uFFFD");
  // The literal is split because "b" would otherwise be read as part of the hex escape.
  EXPECT_EQ(Utf8ToWide("\xff" "b"), u"\uFFFDb");
  EXPECT_EQ(Utf8ToWide("\xc0\x80"), u"\uFFFD");  // overlong
  EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace zk
