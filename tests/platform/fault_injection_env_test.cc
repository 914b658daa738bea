// The fault-injecting wrapper: once, always and countdown failures, path filters, the
// pathInfo overrides and the swap of the process-wide Env.
#include "platform/fault_injection_env.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/sandbox.h"

namespace platform {
namespace {

using Op = FaultInjectionEnv::Op;
using testsupport::SandboxTest;

// Arms failures and made-up answers on a fault-injecting Env and checks which calls they hit, what
// the caller sees and what is left on disk. fault_ stands in front of the real Env: a refused call
// returns the injected status and does nothing, any other goes through to the sandbox. Rules name
// an operation and, if wanted, a part of a path or name; overrides change only what is reported.
// clear() ends rules, overrides and counts, and the loops call it before arming the next case.
class FaultInjectionEnvTest : public SandboxTest {
 protected:
  // Rules and counts live in this object, and each test gets its own fixture, so nothing armed in
  // one test is left in another.
  FaultInjectionEnv fault_{&defaultEnv()};

  // Writes the source anew before each call, so the real rename has something to move and a
  // failure can only come from a rule.
  Status renameOnce(const std::string& name) {
    sandbox().writeFile(name, "x");
    return fault_.rename(sandbox().path(name), sandbox().path(name + ".moved"));
  }
};

TEST_F(FaultInjectionEnvTest, RulesFireByMode) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and are handed the Env to
    // arm as an argument.
    void (*arm)(FaultInjectionEnv&);
    // The index is the call number less one: "third" has its true at index 2.
    std::vector<bool> failures;  // of six calls in a row
  } cases[] = {
      {"once",
       [](FaultInjectionEnv& f) { f.failOnce(Op::kRename, ErrorKind::kAccessDenied); },
       {true, false, false, false, false, false}},
      {"always",
       [](FaultInjectionEnv& f) { f.failAlways(Op::kRename, ErrorKind::kAccessDenied); },
       {true, true, true, true, true, true}},
      {"third",
       [](FaultInjectionEnv& f) { f.failNth(Op::kRename, 3, ErrorKind::kAccessDenied); },
       {false, false, true, false, false, false}},
      {"from the fourth",
       [](FaultInjectionEnv& f) { f.failFromNth(Op::kRename, 4, ErrorKind::kAccessDenied); },
       {false, false, false, true, true, true}},
      {"other operation",
       [](FaultInjectionEnv& f) { f.failAlways(Op::kCopyFile, ErrorKind::kAccessDenied); },
       {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fault_.clear();
    c.arm(fault_);
    for (size_t i = 0; i < c.failures.size(); ++i) {
      Status status = renameOnce("f" + std::to_string(i));
      // Status is true on success, hence the negation: a failure must match a true in the table.
      EXPECT_EQ(!status, c.failures[i]) << "call " << i + 1;
      if (!status) {
        EXPECT_EQ(status.kind(), ErrorKind::kAccessDenied);
        // No code was given when arming, so the refusal carries the platform's own code for its
        // kind.
        EXPECT_EQ(status.code(), errorCodeAccessDenied());
        // A refused call does nothing.
        EXPECT_TRUE(sandbox().exists("f" + std::to_string(i)));
      }
    }
    // Refused calls count as well as those that passed, and calls count without a rule for them:
    // the case that arms kCopyFile also ends with six renames.
    EXPECT_EQ(fault_.callCount(Op::kRename), 6);
    int expectedFailures = 0;
    for (bool failed : c.failures) expectedFailures += failed;
    // For "from the fourth" the table holds three true values, so three of the six calls must be
    // counted as injected.
    EXPECT_EQ(fault_.injectedCount(Op::kRename), expectedFailures);
  }
}

TEST_F(FaultInjectionEnvTest, PathFilterAndCodes) {
  // The explicit code 1234 takes the place of the one that normally goes with the kind.
  fault_.failAlways(Op::kRename, ErrorKind::kAccessDenied, "ksm.db", 1234);
  Status vault = renameOnce("ksm.db");
  EXPECT_EQ(vault.kind(), ErrorKind::kAccessDenied);
  EXPECT_EQ(vault.code(), 1234);
  EXPECT_TRUE(renameOnce("other.db"));
  // Either path of a two-path call matches.
  sandbox().writeFile("plain", "x");
  // Here only the destination contains "ksm.db"; in the first call the source did.
  EXPECT_FALSE(fault_.rename(sandbox().path("plain"), sandbox().path("ksm.db")));
}

TEST_F(FaultInjectionEnvTest, WritesOfOpenedFilesFail) {
  // Appends are made on the file object, not on fault_, so the object returned by openWritable has
  // to know its path and report back to the rules.
  fault_.failNth(Op::kAppend, 2, ErrorKind::kNoSpace, "log");
  // No filter, so it hits the first sync of any file.
  fault_.failOnce(Op::kSync, ErrorKind::kIoError);
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(fault_.openWritable(sandbox().path("a.log"), OpenMode::kTruncate, &file));
  EXPECT_TRUE(file->append("one "));
  Status full = file->append("two ");
  EXPECT_EQ(full.kind(), ErrorKind::kNoSpace);
  // Writing goes on after the refusal, and the file ends as "one three": a refused append leaves
  // no partial text and does not spoil the file object.
  EXPECT_TRUE(file->append("three"));
  EXPECT_EQ(file->sync().kind(), ErrorKind::kIoError);
  EXPECT_TRUE(file->sync());
  EXPECT_TRUE(file->close());
  EXPECT_EQ(sandbox().readFile("a.log"), "one three");
  EXPECT_EQ(fault_.callCount(Op::kAppend), 3);

  fault_.failOnce(Op::kOpenWritable, ErrorKind::kAccessDenied);
  // Emptied first, so that a null pointer after the refused open shows that no file was handed
  // out.
  file.reset();
  EXPECT_EQ(fault_.openWritable(sandbox().path("b.log"), OpenMode::kTruncate, &file).kind(),
            ErrorKind::kAccessDenied);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(sandbox().exists("b.log"));
}

TEST_F(FaultInjectionEnvTest, ReadsOfRandomAccessFilesFail) {
  sandbox().writeFile("config.xml", "abcdef");
  // The open is counted with the reads, so the third call is the second read.
  fault_.failNth(Op::kReadFile, 3, ErrorKind::kIoError, "config");
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_TRUE(fault_.openRandomAccess(sandbox().path("config.xml"), &file));  // call 1
  std::string data;
  EXPECT_TRUE(file->read(2, 2, &data));  // call 2
  EXPECT_EQ(data, "cd");
  EXPECT_EQ(file->read(0, 2, &data).kind(), ErrorKind::kIoError);  // call 3
  // A refused read leaves the buffer as it was, with the text of the read before.
  EXPECT_EQ(data, "cd");

  // Without a path filter, this one strikes the next call of the kind, which is the open itself.
  fault_.failOnce(Op::kReadFile, ErrorKind::kAccessDenied);
  std::unique_ptr<RandomAccessFile> refused;
  EXPECT_EQ(fault_.openRandomAccess(sandbox().path("config.xml"), &refused).kind(),
            ErrorKind::kAccessDenied);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(FaultInjectionEnvTest, EveryFileOperationCanBeRefused) {
  sandbox().writeFile("victim/file", "x");
  const std::string dir = sandbox().path("victim");
  const std::string file = sandbox().path("victim/file");
  std::string text;
  std::vector<std::string> names;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<WritableFile> replacement;
  bool rightsComplete = false;
  // Asked of the real Env, so it adds nothing to the counts. It also keeps the mode from before,
  // which is compared at the end.
  const PathInfo info = defaultEnv().pathInfo(file);
  // The operation under which a call must be counted, and the call itself. The calls share one
  // file and folder, so a removal that slipped through would show in the final checks.
  struct Case {
    Op op;
    std::function<Status()> call;
  } cases[] = {
      {Op::kReadFile, [&] { return fault_.readFile(file, &text); }},
      {Op::kRemoveFile, [&] { return fault_.removeFile(file); }},
      {Op::kRemoveDirectory, [&] { return fault_.removeDirectory(dir); }},
      {Op::kCreateDirectory, [&] { return fault_.createDirectory(dir + "/new"); }},
      {Op::kListDirectory, [&] { return fault_.listDirectory(dir, &names); }},
      {Op::kCopyFile, [&] { return fault_.copyFile(file, dir + "/copy"); }},
      {Op::kTruncateFile, [&] { return fault_.truncateFile(file); }},
      {Op::kSyncFile, [&] { return fault_.syncFile(file); }},
      {Op::kSyncDirectory, [&] { return fault_.syncDirectory(dir); }},
      {Op::kSetReadOnly, [&] { return fault_.setReadOnly(file, true); }},
      {Op::kSetPermissions, [&] { return fault_.setPermissions(file, 0600); }},
      // Every change of who may use an item counts as kSetPermissions.
      {Op::kSetPermissions, [&] { return fault_.makeOwnerOnly(file); }},
      {Op::kSetPermissions, [&] { return fault_.removeOthersAccess(file, info); }},
      {Op::kSetPermissions, [&] { return fault_.grantFullControl(file); }},
      {Op::kSetPermissions, [&] { return fault_.giveRightsOf(file, info, file); }},
      {Op::kOpenWritable,
       [&] {
         // Opening a replacement for an existing file counts as opening for writing, not as a
         // change of rights, although it is given the info of the file it replaces.
         return fault_.openReplacement(dir + "/new", file, info, &replacement, &rightsComplete);
       }},
      {Op::kCreateSymlink, [&] { return fault_.createSymlink(file, dir + "/link"); }},
      {Op::kRealPath, [&] { return fault_.realPath(file, &text); }},
      {Op::kLockFile, [&] { return fault_.lockFile(dir + "/lock", 0, &lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // Needed for the count below: kSetPermissions stands in the table five times and would
    // otherwise add up.
    fault_.clear();
    // Each call in the table has "victim" in a path it is given, so one filter serves them all.
    fault_.failOnce(c.op, ErrorKind::kAccessDenied, "victim");
    EXPECT_EQ(c.call().kind(), ErrorKind::kAccessDenied);
    // Exactly one: a call that was also counted for a step inside it would give a higher number.
    EXPECT_EQ(fault_.callCount(c.op), 1);
  }
  // Nothing was changed by the refused calls.
  EXPECT_EQ(sandbox().readFile("victim/file"), "x");
  EXPECT_EQ(defaultEnv().pathInfo(file).mode, info.mode);
  EXPECT_FALSE(sandbox().exists("victim/new"));
  EXPECT_FALSE(sandbox().exists("victim/copy"));
  EXPECT_FALSE(sandbox().exists("victim/link"));
  EXPECT_FALSE(sandbox().exists("victim/lock"));
}

TEST_F(FaultInjectionEnvTest, PathInfoOverrides) {
  sandbox().writeFile("Quillane/Pexa/Korrin.log", "x");
  const std::string log = sandbox().path("Quillane/Pexa/Korrin.log");
  const std::string folder = sandbox().path("Quillane/Pexa");
  fault_.reportReadOnly("Korrin.log");
  // The filter matches any path containing "Pexa", so both the folder and the log inside it change
  // owner.
  fault_.reportOwner("Pexa", 4242);
  PathInfo info = fault_.pathInfo(log);
  EXPECT_TRUE(info.readOnly);
  // The mode has to agree with the flag: no write bit may remain for owner, group or others.
  EXPECT_EQ(info.mode & 0222, 0u);
  EXPECT_EQ(info.ownerId, 4242u);
  // The folder's path does not contain "Korrin.log", so it is not read-only although the file in
  // it is.
  EXPECT_FALSE(fault_.pathInfo(folder).readOnly);
  EXPECT_EQ(fault_.pathInfo(folder).ownerId, 4242u);
  // Another owner is not the current user, unless the current user is made that one.
  EXPECT_FALSE(fault_.ownedByCurrentUser(fault_.pathInfo(folder)));
  // Ownership is judged against the Env's current user, so moving that user to 4242 turns the same
  // answer around.
  fault_.setUserId(4242);
  EXPECT_TRUE(fault_.ownedByCurrentUser(fault_.pathInfo(folder)));
  // The real file is untouched, and a missing path stays missing.
  EXPECT_FALSE(defaultEnv().pathInfo(log).readOnly);
  // This path contains "Pexa" too, yet an owner override does not make a missing file exist.
  EXPECT_EQ(fault_.pathInfo(folder + "/none.log").type, PathType::kMissing);
  fault_.reportMissing("Korrin");
  EXPECT_FALSE(fault_.exists(log));
  // Brings the log back and also ends the read-only report checked below.
  fault_.clear();
  EXPECT_TRUE(fault_.exists(log));
  EXPECT_FALSE(fault_.pathInfo(log).readOnly);
}

// Access answers: "no" for read-only and no-access paths (another owner alone is no
// reason), and a rule makes the question unanswerable.
TEST_F(FaultInjectionEnvTest, MayReadAndWriteOverridesAndRules) {
  sandbox().writeFile("a/ksm.db", "x");
  sandbox().writeFile("a/other.db", "x");
  const std::string vault = sandbox().path("a/ksm.db");
  const std::string other = sandbox().path("a/other.db");
  bool allowed = false;
  fault_.reportOwner("ksm.db", 4242);
  ASSERT_TRUE(fault_.mayReadAndWrite(vault, &allowed));
  // The vault belongs to 4242 by report only. Access is a question of its own, so the other owner
  // does not change the answer.
  EXPECT_TRUE(allowed);
  // Two lambdas have two different types, so std::function gives the list a common one. Each entry
  // is a reason that must be enough for a "no" by itself.
  for (const auto& override : std::vector<std::function<void()>>{
           [&] { fault_.reportReadOnly("ksm.db"); }, [&] { fault_.reportNoAccess("ksm.db"); }}) {
    // Removes the override before it, so that each reason is tried alone.
    fault_.clear();
    override();
    ASSERT_TRUE(fault_.mayReadAndWrite(vault, &allowed));
    EXPECT_FALSE(allowed);
    // A file beside the vault stays accessible, so the override reaches only the paths it names.
    ASSERT_TRUE(fault_.mayReadAndWrite(other, &allowed));
    EXPECT_TRUE(allowed);
  }
  fault_.clear();
  fault_.failAlways(FaultInjectionEnv::Op::kMayReadAndWrite, ErrorKind::kAccessDenied, "ksm.db");
  // Set before the call, so that a false written on failure would be noticed.
  allowed = true;
  EXPECT_EQ(fault_.mayReadAndWrite(vault, &allowed).kind(), ErrorKind::kAccessDenied);
  EXPECT_TRUE(allowed) << "left alone";
}

TEST_F(FaultInjectionEnvTest, KnownFoldersAreRefusedByName) {
  // A known folder is asked for by name, so the filter is matched against that name rather than a
  // path.
  fault_.failAlways(Op::kKnownFolder, ErrorKind::kAccessDenied, "LocalAppData");
  std::string folder = "untouched";
  EXPECT_EQ(fault_.knownFolder(KnownFolder::kLocalAppData, &folder).kind(),
            ErrorKind::kAccessDenied);
  EXPECT_EQ(folder, "untouched");
  EXPECT_EQ(fault_.localAppDataFolder(), "");  // the shorthand gives "" for an unknown folder
  ASSERT_TRUE(fault_.knownFolder(KnownFolder::kRoamingAppData, &folder));
  // The expected folder comes from the real Env, which keeps the question out of the counts below.
  EXPECT_EQ(folder, defaultEnv().roamingAppDataFolder());
  // Two calls of knownFolder() and one of localAppDataFolder(), which goes through the same
  // operation. The two for local data were refused, the one for roaming data was not.
  EXPECT_EQ(fault_.callCount(Op::kKnownFolder), 3);
  EXPECT_EQ(fault_.injectedCount(Op::kKnownFolder), 2);
}

TEST_F(FaultInjectionEnvTest, RegistryAndFacts) {
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell", "Enabled", "1");
  // For registry calls the filter sees subkey and value name joined by a backslash, so one text
  // can name a value together with its key.
  fault_.failAlways(Op::kReadRegistryValue, ErrorKind::kAccessDenied, "Varnell\\Enabled");
  RegistryValue read;
  EXPECT_EQ(fault_
                .readRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell", "Enabled",
                                   RegistryView::k64Bit, RegistryValueType::kDword, &read)
                .kind(),
            ErrorKind::kAccessDenied);
  // Asking whether a key exists is an operation of its own and is not touched by the rule on
  // reading values.
  EXPECT_TRUE(
      fault_.registryKeyExists("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell", RegistryView::k64Bit));
  fault_.failOnce(Op::kRegistryKeyExists, ErrorKind::kNotFound);
  // The function has only true and false to give, so the injected kind is lost and the key simply
  // seems absent.
  EXPECT_FALSE(
      fault_.registryKeyExists("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell", RegistryView::k64Bit));

  std::string value;

  // The filter is matched against the name of the field.
  fault_.failOnce(Op::kReadDmiField, ErrorKind::kAccessDenied, "board_serial");
  EXPECT_EQ(fault_.readDmiField("board_serial", &value).kind(), ErrorKind::kAccessDenied);
  fault_.failAlways(Op::kMachineFactsAvailable, ErrorKind::kAccessDenied);
  EXPECT_EQ(fault_.machineFactsAvailable().kind(), ErrorKind::kAccessDenied);

  OsFacts system;
  system.bitness = 32;
  system.majorVersion = 5;
  // From here on these facts replace those of the machine, so code that depends on the OS can be
  // tested on any host.
  fault_.setOsFacts(system);
  fault_.setUserName("someone");
  fault_.setExecutablePath("/opt/host/bin/host");
  EXPECT_EQ(fault_.osFacts().bitness, 32);
  EXPECT_EQ(fault_.osFacts().majorVersion, 5u);
  fault_.failOnce(Op::kOsName, ErrorKind::kIoError);
  // Facts set by hand and the OS name are separate questions: the name still goes through its
  // rules.
  EXPECT_EQ(fault_.osName(&value).kind(), ErrorKind::kIoError);
  ASSERT_TRUE(fault_.userName(&value));
  EXPECT_EQ(value, "someone");
  ASSERT_TRUE(fault_.executablePath(&value));
  EXPECT_EQ(value, "/opt/host/bin/host");
  fault_.failOnce(Op::kUserName, ErrorKind::kNotFound);
  // A rule comes before a value set by hand: "someone" is still set, but the call fails.
  EXPECT_EQ(fault_.userName(&value).kind(), ErrorKind::kNotFound);
}

TEST_F(FaultInjectionEnvTest, ScopedOverrideSwapsTheProcessEnv) {
  // Before any override the process-wide Env is the default one; this also shows that no earlier
  // test left an override in place.
  EXPECT_EQ(&env(), &defaultEnv());
  {
    ScopedEnvOverride use(&fault_);
    EXPECT_EQ(&env(), &fault_);
    // Making a wrapper does not install it; only the override below does. It wraps fault_, as
    // wrappers can be stacked.
    FaultInjectionEnv inner(&fault_);
    {
      ScopedEnvOverride nested(&inner);
      EXPECT_EQ(&env(), &inner);
    }
    // The end of the inner scope brings back the Env that was in use before it, not the default
    // one. Overrides must therefore end in the reverse order of their making, which nested scopes
    // ensure.
    EXPECT_EQ(&env(), &fault_);
  }
  EXPECT_EQ(&env(), &defaultEnv());
}

}  // namespace
}  // namespace platform
