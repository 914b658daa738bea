// How answers are handed to the host: static texts without a release function, other
// texts as a malloc'ed copy with the extension's release function.
#include "host/answer_ownership.h"

#include <gtest/gtest.h>

#include "host/boundary_text.h"

namespace {

unsigned char TAVPREFS_CALL sentinelRelease(void*) { return 0; }

constexpr NativeChar kStaticAnswer[] = u"Success";

TEST(AnswerOwnershipTest, FixedAnswerIsReturnedItselfWithoutRelease) {
  HostReleaseFunction release = &sentinelRelease;
  MessageResult result = MessageResult::fixed(kStaticAnswer);
  result.text = u"ignored";
  EXPECT_EQ(fromBoundary(handAnswerToHost(result, &release)), kStaticAnswer);
  EXPECT_EQ(release, nullptr);
}

TEST(AnswerOwnershipTest, EmptyTextIsTheStaticEmptyAnswer) {
  HostReleaseFunction release = &sentinelRelease;
  const tavprefs_char* answer = handAnswerToHost(MessageResult(), &release);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(answer, staticEmptyAnswer());
  EXPECT_EQ(release, nullptr);
}

TEST(AnswerOwnershipTest, TextIsAnOwnedCopyFreedByTheReleaseFunction) {
  const NativeString text = NativeString(u"v\u00e9") + char16_t(0xD800) + u"!";
  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = handAnswerToHost(MessageResult::withText(text), &release);
  ASSERT_EQ(release, &releaseAnswer);
  EXPECT_EQ(copyBoundaryText(answer), text);
  EXPECT_NE(fromBoundary(answer), text.c_str());
  // Under AddressSanitizer a double free or a leak of the copy fails the test.
  EXPECT_EQ(release(const_cast<tavprefs_char*>(answer)), 1);
}

TEST(AnswerOwnershipTest, ReleaseOfNullReturnsTrue) { EXPECT_EQ(releaseAnswer(nullptr), 1); }

TEST(AnswerOwnershipTest, InvalidArgumentsIsStatic) {
  EXPECT_EQ(copyBoundaryText(invalidArgumentsAnswer()), u"InvalidArguments");
  EXPECT_EQ(invalidArgumentsAnswer(), invalidArgumentsAnswer());
}

}  // namespace
