// The program against hostile and huge inputs: it always ends in one specified way,
// keeps its memory bounded, and never touches a file it was not asked to write.
#include <random>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/golden_cases.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// Feeds the program broken, random, very large and unterminated input and checks how it ends, what
// it prints and which files it leaves. The tests write T.STF into a run directory, type its name
// to the program, then look at the captured output and the directory. Random inputs come from
// fixed seeds, so a failure can be repeated. The large cases also compare the image with an
// expected one and hold peak memory under a shared bound or run under an address space limit.
const std::string kSmall = "First\r\nSecond\r\n" + kSmallLines;

TEST(ExistingImage, UntouchedByEveryFailureBeforeWriting) {
  // An absent table means T.STF is not created at all. The declined case alone types a second
  // line, the answer about replacing the image; the others have to fail without needing that
  // answer.
  const struct {
    const char* name;
    std::optional<std::string> table;
    const char* typed;
    const char* message;
  } cases[] = {
      {"1 no table", std::nullopt, "T\n", "Can't open input (.STF) file - aborting."},
      {"2 no parameters", "a\r\nb\r\n", "T\n",
       "Can't read third line of input (.STF) file - aborting."},
      {"3 N out of range", "a\r\nb\r\n15 00000000\r\n", "T\n",
       "Number of address lines must be between 4 and 14 - aborting."},
      {"4 default", "a\r\nb\r\n 4 0000000a\r\n", "T\n",
       "Can't convert default output value to hex - aborting."},
      {"5 no lines", "a\r\nb\r\n 4 00000000\r\n", "T\n",
       "Error reading input (.STF) file line    4 - aborting."},
      {"6 output", "a\r\nb\r\n 4 00000000\r\nXXXX 0000000\r\n", "T\n",
       "Illegal output data in state table line    1 - aborting."},
      {"9 declined", kSmall, "T\nno\n", "Output (.HEX) file exists - aborting."},
      {"10 condition", "a\r\nb\r\n 4 00000000\r\nXXXX 00000000\r\nXX2X 00000000\r\n", "T\n",
       "Illegal condition character in state table line    2 - aborting."},
  };
  for (const auto& c : cases) {
    RunDirectory dir;
    if (c.table) write_file(dir.path, "T.STF", *c.table);
    write_file(dir.path, "T.HEX", "precious image\r\n");
    RunResult result = run_program({.directory = dir.path, .typed = c.typed});
    // The message must be the last thing before the closing text, so nothing may follow an abort.
    EXPECT_TRUE(result.out.ends_with(std::string("\r\n") + c.message + CLOSING)) << c.name;
    // An abort still exits with 0; the message is what tells it from success.
    EXPECT_EQ(result.exit_status, 0) << c.name;
    std::string image, table;
    ASSERT_TRUE(read_file(dir.path, "T.HEX", image)) << c.name;
    EXPECT_EQ(image, "precious image\r\n") << c.name;
    if (c.table) {
      ASSERT_TRUE(read_file(dir.path, "T.STF", table));
      EXPECT_EQ(table, *c.table) << c.name;
    }
    // Counts the image plus the table if there was one, so a leftover temporary file fails the
    // case.
    EXPECT_EQ(list_directory(dir.path).size(), c.table ? 2u : 1u) << c.name;
  }
}

TEST(HostileInput, RandomBytesEndInOneSpecifiedWay) {
  std::mt19937 random(2026);
  for (int round = 0; round < 60; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 3000), '\0');
    // About a quarter of the bytes come from the characters a table is made of, so that lines and
    // conditions turn up amid the noise.
    for (char& b : bytes)
      b = static_cast<char>(random() % 4 == 0 ? "01X \r\n"[random() % 6] : random());
    // Every third round gets a valid heading with 6 address lines; otherwise the noise would
    // mostly fail there and seldom reach the state table code.
    if (round % 3 == 0) bytes = "Title\r\nTitle\r\n 6 00000000\r\n" + bytes;
    RunDirectory dir;
    write_file(dir.path, "T.STF", bytes);
    RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
    EXPECT_EQ(result.signal, 0) << round;
    // Two endings are allowed: exit status 1 with exactly this end-of-file error, or status 0 with
    // the closing text and nothing on stderr. Death by a signal is ruled out above.
    if (result.exit_status == 1) {
      EXPECT_EQ(result.err,
                "\r\nrun-time error F6501: READ(T       .STF)\r\n- end of file encountered\r\n")
          << round;
    } else {
      EXPECT_EQ(result.exit_status, 0) << round;
      EXPECT_TRUE(result.out.ends_with(CLOSING)) << round;
      EXPECT_EQ(result.err, "") << round;
    }
    std::string table;
    ASSERT_TRUE(read_file(dir.path, "T.STF", table));
    EXPECT_EQ(table, bytes);
  }
}

TEST(HostileInput, NulBytesInsideLines) {
  // The strings are built with explicit lengths because construction from a bare literal would
  // stop at the first NUL.
  const struct {
    std::string table;
    std::string message;
  } cases[] = {
      {std::string("Ti\0le\r\nB\r\n 4 00000000\r\n1XXX 00000001\r\n", 37),
       "Program completed without error."},
      {std::string("A\r\nB\r\n 4 00000000\r\n1X\0X 00000001\r\n", 33),
       "Illegal condition character in state table line    1 - aborting."},
      {std::string("A\r\nB\r\n 4 00000000\r\n1XXX 0000\0001\r\n", 33),
       "Illegal output data in state table line    1 - aborting."},
  };
  for (const auto& c : cases) {
    RunDirectory dir;
    write_file(dir.path, "T.STF", c.table);
    RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
    EXPECT_TRUE(result.out.ends_with("\r\n" + c.message + CLOSING)) << c.message;
  }
  RunDirectory dir;
  write_file(dir.path, "T.STF", cases[0].table);
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  // The title has to come through with its NUL and the letters after it, hence the explicit length
  // of 5 here too.
  EXPECT_NE(result.out.find("Processing: " + title65(std::string("Ti\0le", 5))), std::string::npos);
}

TEST(HugeInput, LineOf200MegabytesIsPassedOver) {
  RunDirectory dir;
  std::string table = "Huge line\r\nBelow\r\n 4 00000000\r\n1XXX 00000001";
  // 200u << 20 is 209,715,200 bytes, all on the end of a state table line that is valid up to
  // there.
  table.append(200u << 20, 'z');
  table += "\r\n11XX 00000010\r\n";
  write_file(dir.path, "T.STF", table);
  // Clearing alone keeps the capacity; shrink_to_fit asks for the memory back before the program
  // starts.
  table.clear();
  table.shrink_to_fit();
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  EXPECT_TRUE(result.out.ends_with("\r\nProgram completed without error." CLOSING));
  std::string image;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", image));
  // 1XXX puts 01 at addresses 8 to 15, then 11XX puts 02 at 12 to 15. The long line therefore
  // counts by its valid start, and the line after it is still read and wins where they overlap.
  EXPECT_EQ(image, "00 00 00 00 00 00 00 00 01 01 01 01 02 02 02 02\r\n\r\n");
  EXPECT_LT(result.peak_kib, kMemoryBoundKib);
  std::printf("peak resident size, one 200 MB line: %ld KiB\n", result.peak_kib);
}

TEST(HugeInput, FiveMillionLinesInBoundedMemory) {
  RunDirectory dir;
  std::mt19937 random(5);
  std::vector<std::uint8_t> memory(16384, 0x00);
  std::string table = "Five million lines\r\nRandom, then a full listing\r\n14 00000000\r\n";
  // The last 49,152 lines list all 16,384 addresses three times over. They overwrite whatever the
  // random lines before them set, so the expected image can be known without repeating the
  // program's matching.
  const int lines = 5000000, listing_from = lines - 3 * 16384;
  // A line takes 25 bytes: 14 conditions, a space, 8 output bits and the line end.
  table.reserve(static_cast<std::size_t>(lines) * 25 + 100);
  for (int i = 0; i < lines; ++i) {
    const std::uint8_t value = static_cast<std::uint8_t>(random());
    for (int c = 0; c < 14; ++c) {
      if (i >= listing_from) {
        // The first character is the highest address bit, so address 5 becomes 00000000000101.
        table += ((i - listing_from) % 16384 >> (13 - c)) & 1 ? '1' : '0';
      } else {
        table += "01XX"[random() % 4];
      }
    }
    table += ' ';
    for (int b = 7; b >= 0; --b) table += (value >> b) & 1 ? '1' : '0';
    table += "\r\n";
    // Later passes replace earlier values, just as later table lines do in the image.
    if (i >= listing_from) memory[(i - listing_from) % 16384] = value;
  }
  write_file(dir.path, "T.STF", table);
  table.clear();
  table.shrink_to_fit();
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  // The line count is too long for its four-character field, which is filled with asterisks
  // instead.
  EXPECT_NE(result.out.find("\r\n**** state table lines processed."), std::string::npos);
  EXPECT_TRUE(result.out.ends_with("\r\nProgram completed without error." CLOSING));
  std::string image;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", image));
  EXPECT_EQ(image, hex_image(memory));
  EXPECT_LT(result.peak_kib, kMemoryBoundKib);
  std::printf("peak resident size, 5,000,000 lines: %ld KiB\n", result.peak_kib);
}

TEST(HugeInput, LittleMemoryMakesItSlowerNotWrong) {
#if defined(STF2HEX_SANITIZED)
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  // Too little memory for the usual batch and the pattern marks: the image must not change.
  std::mt19937 random(77);
  std::string table = "Little memory\r\nSame image\r\n14 00000000\r\n";
  for (int i = 0; i < 300000; ++i) {
    // Three of the five choices are X, so patterns tend to cover many addresses and overlap often.
    for (int c = 0; c < 14; ++c) table += "01XXX"[random() % 5];
    table += ' ';
    for (int b = 0; b < 8; ++b) table += "01"[random() % 2];
    table += "\r\n";
  }
  RunDirectory roomy, tight;
  write_file(roomy.path, "T.STF", table);
  write_file(tight.path, "T.STF", table);
  RunResult normal = run_program({.directory = roomy.path, .typed = "T\n"});
  // The roomy run serves as the reference; this one gets the same table with its address space
  // held to 4000 KiB, and must match it in both printed output and image.
  RunResult limited =
      run_program({.directory = tight.path, .typed = "T\n", .address_space_kib = 4000});
  EXPECT_EQ(limited.out, normal.out);
  EXPECT_EQ(limited.exit_status, 0);
  std::string expected, image;
  ASSERT_TRUE(read_file(roomy.path, "T.HEX", expected));
  ASSERT_TRUE(read_file(tight.path, "T.HEX", image));
  EXPECT_EQ(image, expected);
}

TEST(TypedInput, NameWithoutLineEndIsTheLastTypedLine) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  // Typed input ends right after the T, so end of input has to finish the line as a line end
  // would.
  RunResult result = run_program({.directory = dir.path, .typed = "T"});
  EXPECT_TRUE(result.out.ends_with("\r\nProgram completed without error." CLOSING));
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace stf::testing
