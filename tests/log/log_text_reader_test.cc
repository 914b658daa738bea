// Reading log files back as UTF-8 lines: the decoder on every kind of file it can meet,
// fed whole and in pieces, and the reader on the files the file target writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/file_logger.h"
#include "log/log_file_decoder.h"
#include "log/log_location.h"
#include "log/log_target_default.h"
#include "log/log_text_reader.h"
#include "support/sandbox.h"
#include "support/utf16le_bytes.h"

namespace {

using brume::LogFileDecoder;
using brume::LogFileProblem;
using brume::LogReadStatus;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

using testsupport::le;

using testsupport::kLeMark;

// One file as raw bytes and the outcome the decoder must give for it. The bytes are a std::string
// because UTF-16 text is full of zero bytes, which would end a C string early.
struct DecodeCase {
  const char* what;
  std::string bytes;
  // Lines ended before the problem are still expected here. A line left open when the problem is
  // met is not: "a" followed by a high surrogate at the end yields no line.
  Lines lines;
  LogFileProblem problem;
  // Counted in bytes from the start of the file, mark included: 2 for the mark and 6 for "ok\n"
  // put the next unit at 8. Rows without a problem carry a 0 that is not compared.
  uint64_t problemOffset;
};

// Literals with zero bytes in them are given an explicit length, which must be corrected whenever
// such a row is edited.
std::vector<DecodeCase> decodeCases() {
  return {
      {"empty file", "", {}, LogFileProblem::kNone, 0},
      {"only the mark", kLeMark, {}, LogFileProblem::kNone, 0},
      {"CR LF lines, last one open",
       kLeMark + le("one\r\ntwo\r\nthree"),
       {"one", "two", "three"},
       LogFileProblem::kNone,
       0},
      {"empty lines kept", kLeMark + le("\r\n\r\nx\r\n"), {"", "", "x"}, LogFileProblem::kNone, 0},
      {"LF alone ends a line, CR alone does not",
       kLeMark + le("a\nb\rc\r\n"),
       {"a", "b\rc"},
       LogFileProblem::kNone,
       0},
      {"big-endian mark", std::string("\xFE\xFF\0h\0i\0\n", 8), {"hi"}, LogFileProblem::kNone, 0},
      {"accented letter and a pair of surrogates",
       kLeMark + std::string("\xE9\x00\x3D\xD8\x00\xDE\n\x00", 8),
       {"\xC3\xA9\xF0\x9F\x98\x80"},
       LogFileProblem::kNone,
       0},
      {"no mark: foreign", "plain text\n", {}, LogFileProblem::kNoByteOrderMark, 0},
      {"UTF-8 mark: foreign", "\xEF\xBB\xBFtext", {}, LogFileProblem::kNoByteOrderMark, 0},
      {"a single byte", "\xFF", {}, LogFileProblem::kOddLength, 0},
      {"odd length after whole lines",
       kLeMark + le("ok\n") + "x",
       {"ok"},
       LogFileProblem::kOddLength,
       8},
      {"lone low surrogate",
       kLeMark + le("ok\n") + std::string("\x00\xDC", 2) + le("\n"),
       {"ok"},
       LogFileProblem::kInvalidUtf16,
       8},
      {"high surrogate without its low half",
       kLeMark + std::string("\x3D\xD8", 2) + le("x\n"),
       {},
       LogFileProblem::kInvalidUtf16,
       2},
      {"high surrogate at the end",
       kLeMark + le("a") + std::string("\x3D\xD8", 2),
       {},
       LogFileProblem::kInvalidUtf16,
       4},
  };
}

struct Decoded {
  Lines lines;
  LogFileProblem problem = LogFileProblem::kNone;
  uint64_t problemOffset = 0;
};

// Feeds |bytes| in pieces of |pieceSize| (0: whole), then finishes.
Decoded decode(const std::string& bytes, size_t pieceSize) {
  LogFileDecoder decoder;
  Decoded decoded;
  const brume::LogLineSink sink = [&](const std::string& line) { decoded.lines.push_back(line); };
  bool ok = true;
  // One more than the size, so that the step is never 0 and a single pass takes everything. Empty
  // input skips the loop and reaches only finish().
  const size_t step = pieceSize == 0 ? bytes.size() + 1 : pieceSize;
  // Stops at the first refused piece, so the problem reported is the one met first.
  for (size_t at = 0; at < bytes.size() && ok; at += step) {
    ok = decoder.feed(std::string_view(bytes).substr(at, step), sink);
  }
  // An open last line, an odd byte or a high surrogate at the end can only be judged once no more
  // bytes will come, so finish() is part of every successful run.
  if (ok) ok = decoder.finish(sink);
  // The return values and problem() must tell the same story, whichever call failed.
  EXPECT_EQ(ok, decoder.problem() == LogFileProblem::kNone);
  decoded.problem = decoder.problem();
  decoded.problemOffset = decoder.problemOffset();
  return decoded;
}

TEST(LogFileDecoderTest, DecodesWholeAndInEveryPieceSize) {
  for (const DecodeCase& c : decodeCases()) {
    // Size 1 splits the mark and every code unit, and 2 cuts between the halves of a surrogate
    // pair. The odd sizes 3 and 5 cut inside some units and between others.
    for (size_t pieceSize : {0, 1, 2, 3, 5}) {
      const Decoded decoded = decode(c.bytes, pieceSize);
      EXPECT_EQ(decoded.lines, c.lines) << c.what << ", pieces of " << pieceSize;
      EXPECT_EQ(decoded.problem, c.problem) << c.what << ", pieces of " << pieceSize;
      if (c.problem != LogFileProblem::kNone) {
        EXPECT_EQ(decoded.problemOffset, c.problemOffset) << c.what;
      }
    }
  }
}

// A refused decoder must not take up again in the middle of a file: well-formed bytes and finish()
// are refused too, and no line is delivered, until reset().
TEST(LogFileDecoderTest, ProblemIsFinalUntilReset) {
  LogFileDecoder decoder;
  Lines lines;
  const brume::LogLineSink sink = [&](const std::string& line) { lines.push_back(line); };
  EXPECT_FALSE(decoder.feed("no mark", sink));
  EXPECT_FALSE(decoder.feed(kLeMark + le("x\n"), sink));
  EXPECT_FALSE(decoder.finish(sink));
  EXPECT_TRUE(lines.empty());
  decoder.reset();
  // The mark is needed again after reset(), as at the start of a new file. The line arrives from
  // feed() itself because its LF is already there; finish() is not called.
  EXPECT_TRUE(decoder.feed(kLeMark + le("x\n"), sink));
  EXPECT_EQ(lines, Lines{"x"});
}

TEST(LogFileDecoderTest, ProblemsAreDescribedWithTheirOffset) {
  EXPECT_EQ(brume::describeLogFileProblem(LogFileProblem::kNoByteOrderMark, 0),
            "is not a log file: it does not start with a UTF-16 byte-order mark");
  // The offset is arbitrary; the test only checks that the number passed in appears in the text.
  EXPECT_THAT(
      brume::describeLogFileProblem(LogFileProblem::kOddLength, 41),
      HasSubstr("is damaged: it ends inside a UTF-16 code unit (a single byte at offset 41)"));
  EXPECT_THAT(brume::describeLogFileProblem(LogFileProblem::kInvalidUtf16, 8),
              HasSubstr("is damaged: invalid UTF-16 at byte offset 8"));
}

class LogTextReaderTest : public testsupport::SandboxTest {
 protected:
  // Returns the lines delivered even when the read fails, so a test can check both the status and
  // what came before the problem.
  Lines read(const std::string& path, brume::LogReadResult* result) {
    Lines lines;
    *result = brume::readLogFile(path, [&](const std::string& line) { lines.push_back(line); });
    return lines;
  }
};

TEST_F(LogTextReaderTest, ReadsWhatTheFileTargetWrote) {
  {
    // The inner block destroys the logger before the file is read back.
    brume::FileLogger logger;
    logger.warn("Tag", "first %d", 1);
    logger.error("Other", "second \xC3\xA9");
  }
  brume::LogReadResult result;
  const Lines lines = read(brume::defaultLogFilePath(), &result);
  // Stops here on failure; like the count check below, it guards the indexing of |lines|.
  ASSERT_TRUE(result.ok()) << result.message();
  // The two start-up lines, then ours.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], EndsWith(" | Build Version - 10.0.0.254"));
  EXPECT_THAT(lines[2], HasSubstr(" | [WARN] | "));
  EXPECT_THAT(lines[2], HasSubstr(" | NIM | KSM | Tag |  |  | "));
  EXPECT_THAT(lines[2], EndsWith(" | first 1"));
  EXPECT_THAT(lines[3], HasSubstr(" | [ERROR] | "));
  // The accented letter goes from UTF-8 to UTF-16 in the file and back to the same two bytes.
  EXPECT_THAT(lines[3], EndsWith(" | second \xC3\xA9"));
}

// The reader looks where the file target writes, wherever TMPDIR points.
TEST_F(LogTextReaderTest, DefaultPathIsTheFileTargetsPath) {
  // tempFolder() already ends with a slash, so none is added here. The TMPDIR set below has none,
  // and the expected path shows that one is put in.
  EXPECT_EQ(brume::defaultLogFilePath(), sandbox().tempFolder() + "Quillane/Pexa/Korrin.log");
  EXPECT_EQ(brume::defaultLogFilePath(), brume::LogTargetDefault().logPath());
  sandbox().setEnv("TMPDIR", sandbox().path("other"));
  EXPECT_EQ(brume::defaultLogFilePath(), sandbox().path("other/Quillane/Pexa/Korrin.log"));
  // A new target is built for each comparison, so it sees the changed TMPDIR.
  EXPECT_EQ(brume::defaultLogFilePath(), brume::LogTargetDefault().logPath());
}

TEST_F(LogTextReaderTest, ReportsMissingUnreadableAndDamagedFiles) {
  brume::LogReadResult result;
  read(sandbox().path("nothing.log"), &result);
  EXPECT_EQ(result.status, LogReadStatus::kMissing);
  EXPECT_EQ(result.message(), sandbox().path("nothing.log") + " does not exist");

  // A folder does exist, so it must be told apart from a missing file.
  sandbox().makeDirectories("folder.log");
  read(sandbox().path("folder.log"), &result);
  EXPECT_EQ(result.status, LogReadStatus::kUnreadable);

  // The mark and ten characters take 22 bytes, so "!" is half a code unit at offset 22. "kept" has
  // its line end and is delivered; "lost" is still open and is dropped.
  sandbox().writeFile("damaged.log", kLeMark + le("kept\r\nlost") + "!");
  const Lines lines = read(sandbox().path("damaged.log"), &result);
  EXPECT_EQ(result.status, LogReadStatus::kProblem);
  EXPECT_EQ(lines, Lines{"kept"});
  EXPECT_EQ(result.path, sandbox().path("damaged.log"));
}

// Larger than one piece of the reader: lines cut between pieces arrive whole.
TEST_F(LogTextReaderTest, ReadsALargeFileInPieces) {
  // The 20000 lines come to 737782 bytes. Their lengths vary with the number of digits, so cuts
  // fall at different places within a line.
  std::string bytes = kLeMark;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("line number " + std::to_string(i));
    bytes += le(expected.back() + "\r\n");
  }
  sandbox().writeFile("large.log", bytes);
  brume::LogReadResult result;
  // Comparing the whole list catches a line that is lost, doubled, split or out of order.
  EXPECT_EQ(read(sandbox().path("large.log"), &result), expected);
  EXPECT_TRUE(result.ok());
}

}  // namespace
