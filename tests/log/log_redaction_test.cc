/*
 * Runs a table of log messages through brume::redactMessage and checks its two results: the text
 * it rewrites in place and the level it returns. Two kinds of secret are covered. A token replaces
 * the whole message with a fixed notice at warning level, while the content of a credential
 * element is masked between its tags and the level stays. Rows hold UTF-8, so the test converts
 * each message to UTF-16 for the call and back for the comparison.
 */
#include "log/log_redaction.h"

#include <gtest/gtest.h>

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "support/table_rows.h"

namespace {

// The level goes in with the message and expectedLevel must come back. The two differ only in the
// token rows.
struct RedactionCase {
  const char* name;
  const char* message;
  int level;
  const char* expected;
  int expectedLevel;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RedactionCase.
void PrintTo(const RedactionCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

// A token needs "eyJ" with ".eyJ" somewhere after it: "eyJ.eyJ" matches, but in "a.eyJ b" the only
// "eyJ" is the one behind the dot, so the text stays. For nested elements one mask covers
// everything from the first opening tag to the last closing one, so the "c" after the inner
// closing tag is hidden too.
const RedactionCase kCases[] = {
    {"token", "auth eyJhbGciOi.eyJzdWIiOi.sig", brume::kLogDebug,
     "Found access/device token. Log skipped.", brume::kLogWarn},
    {"token_far_apart", "eyJ then much later x.eyJ", brume::kLogError,
     "Found access/device token. Log skipped.", brume::kLogWarn},
    {"second_part_only_before", "a.eyJ b", brume::kLogInfo, "a.eyJ b", brume::kLogInfo},
    {"adjacent_parts", "eyJ.eyJ", brume::kLogInfo, "Found access/device token. Log skipped.",
     brume::kLogWarn},
    {"no_second_part", "eyJhbGciOi only", brume::kLogInfo, "eyJhbGciOi only", brume::kLogInfo},
    {"lower_case_is_no_token", "eyj.eyj", brume::kLogInfo, "eyj.eyj", brume::kLogInfo},
    {"password", "<password>secret</password>", brume::kLogInfo, "<password>****</password>",
     brume::kLogInfo},
    {"password_any_case", "a <PassWord>Secret</PASSWORD> b", brume::kLogInfo,
     "a <PassWord>****</PASSWORD> b", brume::kLogInfo},
    {"empty_element_kept", "<password></password>", brume::kLogInfo, "<password></password>",
     brume::kLogInfo},
    {"every_element", "<user>a</user> kept <user>b</user><USER>c</User>", brume::kLogInfo,
     "<user>****</user> kept <user>****</user><USER>****</User>", brume::kLogInfo},
    {"empty_then_full", "<user></user><user>b</user>", brume::kLogInfo,
     "<user></user><user>****</user>", brume::kLogInfo},
    {"close_first_then_pair", "</password>x<password>secret</password>", brume::kLogInfo,
     "</password>x<password>****</password>", brume::kLogInfo},
    {"nested", "<password>a<password>b</password>c</password> d", brume::kLogInfo,
     "<password>****</password> d", brume::kLogInfo},
    {"inner_pair_of_an_open_element", "<password>a<password>b</password>", brume::kLogInfo,
     "<password>****</password>", brume::kLogInfo},
    {"other_key_inside", "<user>x<password>y</password>z</user>", brume::kLogInfo,
     "<user>****</user>", brume::kLogInfo},
    {"user_and_username", "<user>a</user><username>bob</username>", brume::kLogInfo,
     "<user>****</user><username>****</username>", brume::kLogInfo},
    {"every_key",
     "<proxyusername>1</proxyusername><proxy-user>2</proxy-user><proxyuser>3</proxyuser>"
     "<proxy-password>4</proxy-password><proxypassword>5</proxypassword><proxypass>6</proxypass>",
     brume::kLogInfo,
     "<proxyusername>****</proxyusername><proxy-user>****</proxy-user><proxyuser>****</proxyuser>"
     "<proxy-password>****</proxy-password><proxypassword>****</proxypassword>"
     "<proxypass>****</proxypass>",
     brume::kLogInfo},
    {"close_before_open", "</password>x<password>", brume::kLogInfo, "</password>x<password>",
     brume::kLogInfo},
    {"open_only", "<password>secret", brume::kLogInfo, "<password>secret", brume::kLogInfo},
    {"attributes_are_no_tag", "<password a='1'>s</password>", brume::kLogInfo,
     "<password a='1'>s</password>", brume::kLogInfo},
    {"non_ascii_text_kept", "\xC3\x84 <password>\xC3\xA9t\xC3\xA9</password> \xC3\x9C",
     brume::kLogInfo, "\xC3\x84 <password>****</password> \xC3\x9C", brume::kLogInfo},
    {"plain_text", "nothing to hide", brume::kLogTrace, "nothing to hide", brume::kLogTrace},
};

class RedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTest, MasksSecrets) {
  const RedactionCase& c = GetParam();
  // A fresh, mutable string for each row, because redactMessage changes its argument.
  NativeString message = brume::utf8ToUtf16(c.message);
  // The result may be less severe than the input: token_far_apart goes in as an error and must
  // come back as a warning.
  const int level = brume::redactMessage(message, c.level);
  EXPECT_EQ(brume::utf16ToUtf8(message), c.expected);
  EXPECT_EQ(level, c.expectedLevel);
}

// GoogleTest needs a unique name for each row of the table.
INSTANTIATE_TEST_SUITE_P(Table, RedactionTest, ::testing::ValuesIn(kCases), testsupport::kRowName);

}  // namespace
