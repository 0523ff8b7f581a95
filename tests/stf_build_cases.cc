// The cases of stf build, as data.
#include "tests/stf_cases.h"

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {

// Joins the macro STF2HEX_SOURCE_DIR, the folder and the name, and hands the pieces to read_file,
// which fills `bytes`. The string starts out empty and the call's result is not looked at, so a
// caller that needs the file has to test for emptiness itself, as expected_file() does.
std::string repository_file(const std::string& folder, const std::string& name) {
  std::string bytes;
  read_file(std::string(STF2HEX_SOURCE_DIR) + "/" + folder, name, bytes);
  return bytes;
}

// The header declares this constant and the next one extern. That declaration gives them external
// linkage; a const at namespace scope would otherwise be local to this file and other test files
// could not link to it.
const std::string kStfSmall = "Small\r\nRun\r\n" + kSmallLines;
// Sixteen bytes, one for each address of a table with N = 4: eight of 0, four of 1, four of 2. The
// count constructor is needed because a literal with NUL bytes would end at the first of them when
// turned into a std::string. '\1' and '\2' are byte values, not the digits.
const std::string kStfSmallBin = std::string(8, '\0') + std::string(4, '\1') + std::string(4, '\2');

namespace {

// References, so the short names copy nothing. They and the strings they name are set up when the
// program starts, so build_cases() must not be called from another file's static initializer,
// which may run earlier.
const std::string& kSmall = kStfSmall;
const std::string& kBin = kStfSmallBin;
// Loads the golden bytes of one format. A missing file and an empty one look alike here, and both
// are reported under the file's name, so a lost golden file is not mistaken for an expected empty
// image.
std::string expected_file(const std::string& name) {
  const std::string bytes = repository_file("tests/expected", name);
  // EXPECT rather than ASSERT: GoogleTest's fatal assertions return without a value and do not
  // compile in a function that returns a string. After a failure the case is still built, with
  // empty expected bytes.
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// A table with one mistake of each kind a state table line can have.
const std::string kFaulty =
    "Faulty\r\nLines\r\n 6 01000000\r\n"
    "001xXX 00100000\r\n"   // a lower-case x
    "00100 00100000\r\n"    // one condition short
    "0011XX 0010000\r\n"    // one digit short
    "0011XXX 00100000\r\n"  // one condition too many
    "\r\n"                  // an empty line
    "000000 1010101o\r\n"   // a letter for a digit
    "000001 00000001\r\n";  // sound
const std::string kFaultyReport =
    "F.STF:4:4: error: 'x' is not a condition (use 0, 1 or X)\n"
    "    001xXX 00100000\n"
    "       ^\n"
    "F.STF:5:6: error: a blank is not a condition (use 0, 1 or X)\n"
    "    00100 00100000\n"
    "         ^\n"
    "F.STF:5:1: note: the line reads as 5 conditions and a value, but N is 6 (line 3)\n"
    "F.STF:6:15: error: the output value must be eight binary digits in columns 8-15, found "
    "the end of the line\n"
    "    0011XX 0010000\n"
    "                  ^\n"
    "F.STF:7:8: error: the output value must be eight binary digits in columns 8-15, found a "
    "blank\n"
    "    0011XXX 00100000\n"
    "           ^\n"
    "F.STF:7:1: note: the line reads as 7 conditions and a value, but N is 6 (line 3)\n"
    "F.STF:8:1: error: an empty line is not a state table line (6 conditions expected)\n"
    "    \n"
    "    ^\n"
    "F.STF:9:15: error: the output value must be eight binary digits in columns 8-15, found "
    "'o'\n"
    "    000000 1010101o\n"
    "                  ^\n";

}  // namespace

// Builds the list by position, in StfCase's field order: name, files before, arguments, standard
// input, exit status, standard output, standard error, files after. Output and error text are
// neighbours of the same type, so swapping them still compiles. Exit status 0 stands for success,
// 1 for a faulty table, 2 for wrong usage or a file that cannot be used. The table is listed again
// among the files after, which proves that the run left it unchanged; an image missing from that
// list must not have been written.
std::vector<StfCase> build_cases() {
  const std::pair<std::string, std::string> small{"SMALL.STF", kSmall};
  // Names become test names, so each must be distinct and keep to letters, digits and underscores,
  // as GoogleTest asks of parameterized tests. The prefixes Format_ and Usage_ keep the looped
  // groups apart from the single cases.
  std::vector<StfCase> cases;
  // Every format, checked against the files kept in tests/expected.
  for (const auto& [format, file] :
       std::vector<std::pair<std::string, std::string>>{{"hex", "SMALL.HEX"},
                                                        {"bin", "SMALL.bin"},
                                                        {"ihex", "SMALL.ihx"},
                                                        {"srec", "SMALL.s19"},
                                                        {"vmem", "SMALL.mem"},
                                                        {"vmemb", "SMALL.memb"},
                                                        {"mif", "SMALL.mif"},
                                                        {"coe", "SMALL.coe"},
                                                        {"logisim", "SMALL.logisim"}})
    cases.push_back({"Format_" + format,
                     {small},
                     {"build", "SMALL.STF", "-f", format},
                     "",
                     0,
                     "",
                     "",
                     {{"SMALL.STF", kSmall}, {file, expected_file(file)}}});
  // Records placed at a CPU's address, in records of another length, S2 past 64 KiB, an
  // address record (type 04) at once past it.
  for (const auto& [name, arguments, file] :
       std::vector<std::tuple<std::string, std::vector<std::string>, std::string>>{
           {"SrecAtAnOffset",
            {"-f", "srec", "--offset", "0x8000", "--record-length", "8"},
            "SMALL-8000.s19"},
           {"IhexPast64K", {"-f", "ihex", "--offset", "98304"}, "SMALL-18000.ihx"}}) {
    // The output is named with -o because two golden files of one format need different names: the
    // default for srec would be SMALL.s19, which the plain format case already uses. The offset is
    // given once in hex and once in decimal; 98304 is 0x18000, that is 65536 + 32768, so the whole
    // image lies past the first 64 KiB.
    std::vector<std::string> command{"build", "SMALL.STF", "-o", file};
    command.insert(command.end(), arguments.begin(), arguments.end());
    cases.push_back({"Format_" + name,
                     {small},
                     command,
                     "",
                     0,
                     "",
                     "",
                     {{"SMALL.STF", kSmall}, {file, expected_file(file)}}});
  }
  // An option the format has no use for, or a value out of its range, is a usage error.
  for (const auto& [name, arguments, err] :
       std::vector<std::tuple<std::string, std::vector<std::string>, std::string>>{
           {"OffsetOfHex",
            {"--offset", "0x8000"},
            "--offset: does not apply to -f hex (only to ihex, srec)\n"},
           {"RecordLengthOfMif",
            {"-f", "mif", "--record-length", "8"},
            "--record-length: does not apply to -f mif (only to ihex, srec)\n"},
           {"SrecTypeOfIhex",
            {"-f", "ihex", "--srec-type", "28"},
            "--srec-type: does not apply to -f ihex (only to srec)\n"},
           {"SrecTypeOfNone",
            {"-f", "srec", "--srec-type", "29"},
            "--srec-type: 29 not in {19,28,37}\n"},
           {"RecordLengthZero",
            {"-f", "ihex", "--record-length", "0"},
            "--record-length: Value 0 not in range 1 to 255\n"},
           {"OffsetNotAnAddress",
            {"-f", "srec", "--offset", "0x1_0000_0000"},
            "--offset: '0x1_0000_0000' is not an address (decimal, 0x..., below 2^32)\n"}}) {
    // No -f is put in here, so a row without one runs with the default format. That is why the
    // message for OffsetOfHex speaks of -f hex although its arguments never name it.
    std::vector<std::string> command{"build", "SMALL.STF"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Rows hold just the first line of the message; the help line common to them is added here.
    // The table alone remains afterwards, so a refused option leaves no image behind.
    cases.push_back({"Usage_" + name,
                     {small},
                     command,
                     "",
                     2,
                     "",
                     err + "Run with --help for more information.\n",
                     {{"SMALL.STF", kSmall}}});
  }
  // An image placed across a 64 KiB segment's end: its records stop at the end, and an
  // address record opens the next segment before the rest.
  cases.push_back({"IhexAcrossASegment",
                   {small},
                   {"build", "SMALL.STF", "-f", "ihex", "--offset", "0xFFF8", "-o", "-"},
                   "",
                   0,
                   ":08FFF800000000000000000001\n:020000040001F9\n"
                   ":080000000101010102020202EC\n:00000001FF\n",
                   "",
                   {{"SMALL.STF", kSmall}}});
  // What the records cannot hold is told, and nothing is written.
  cases.push_back({"SrecTooNarrow",
                   {small},
                   {"build", "SMALL.STF", "-f", "srec", "--srec-type", "19", "--offset", "0xFFF8"},
                   "",
                   2,
                   "",
                   "stf build: the image ends at 0x10007, past the addresses of S19 (0xFFFF); "
                   "take S28 or leave --srec-type out\n",
                   {{"SMALL.STF", kSmall}}});
  // With neither -f nor -o the format is hex and the name comes from the table's: SMALL.STF gives
  // SMALL.HEX.
  cases.push_back({"HexIsTheDefault",
                   {small},
                   {"build", "SMALL.STF"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.HEX", kSmallImage}}});
  // The counterpart of the case before: a lower-case .stf gives a lower-case .hex. The upper-case
  // ending is expected for hex alone; other formats keep theirs in lower case even beside
  // SMALL.STF, as in SMALL.bin.
  cases.push_back({"LowerCaseNamesKeepTheirCase",
                   {{"drv.stf", kSmall}},
                   {"build", "drv.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"drv.stf", kSmall}, {"drv.hex", kSmallImage}}});
  // With no extension to replace, the format's own is appended: drv becomes drv.bin. The table
  // stays, since the two names differ.
  cases.push_back({"NoExtension",
                   {{"drv", kSmall}},
                   {"build", "drv", "-f", "bin"},
                   "",
                   0,
                   "",
                   "",
                   {{"drv", kSmall}, {"drv.bin", kBin}}});
  // An older image under the output name is overwritten on success. EveryErrorOfTheTable holds the
  // other half of this rule: when the table is faulty, the old bytes must survive.
  cases.push_back({"ReplacesWithoutAsking",
                   {small, {"SMALL.HEX", "old\r\n"}},
                   {"build", "SMALL.STF"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.HEX", kSmallImage}}});
  // A name given with -o is taken as it stands, with no extension added, and the format comes from
  // -f, not from the ending .img. SMALL.bin must not appear as well.
  cases.push_back({"OutputNamed",
                   {small},
                   {"build", "SMALL.STF", "-o", "rom.img", "-f", "bin"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.STF", kSmall}, {"rom.img", kBin}}});
  // The name "-" sends the image to standard output, and no SMALL.HEX may be left in the
  // directory.
  cases.push_back({"ToStandardOutput",
                   {small},
                   {"build", "SMALL.STF", "-o", "-"},
                   "",
                   0,
                   kSmallImage,
                   "",
                   {{"SMALL.STF", kSmall}}});
  // A table read from standard input has no name to derive an output name from, so the image goes
  // to standard output without -o. The directory is empty before and after. The expected output
  // starts with NUL bytes, which is why it must stay a std::string and not pass through a C
  // string.
  cases.push_back({"FromStandardInput", {}, {"build", "-", "-f", "bin"}, kSmall, 0, kBin, "", {}});
  // 0x20 is 32 addresses and the table fills 16, so 16 fill bytes follow the image. --fill is read
  // as hex. The fill equals the table's first value here, so the length is what shows the padding.
  cases.push_back({"PaddedToAChip",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "--size", "0x20", "--fill", "00"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.bin", kBin + std::string(16, '\0')}}});
  // The figures count the bytes written, padding and all.
  cases.push_back({"PaddedFiguresCountEveryByte",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "--size", "0x20", "-v"},
                   "",
                   0,
                   "SMALL.STF: N = 4, 2 state table lines, 32 values written to SMALL.bin\n",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.bin", kBin + std::string(16, '\xff')}}});
  // Without --fill the padding is 0xFF. 1K means 1024 bytes, not 1000: 1024 - 16 leaves the 1008
  // expected here.
  cases.push_back({"PaddedWithTheErasedValue",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "--size", "1K"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.bin", kBin + std::string(1008, '\xff')}}});
  // A chip the table's own size takes the image as it is, with nothing to pad.
  cases.push_back({"PaddedToItsOwnSize",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "--size", "16", "--checksum"},
                   "",
                   0,
                   "SMALL.bin: 16 bytes, sum 0x000C, CRC-32 0x05EFA521\n",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.bin", kBin}}});
  // Fixes the order of the two reports: the figures come first, then the checksum, although the
  // options are given the other way round. The sum follows from the image: 4 * 1 + 4 * 2 = 12, or
  // 0x000C.
  cases.push_back({"ChecksumAndFigures",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "--checksum", "-v"},
                   "",
                   0,
                   "SMALL.STF: N = 4, 2 state table lines, 16 values written to SMALL.bin\n"
                   "SMALL.bin: 16 bytes, sum 0x000C, CRC-32 0x05EFA521\n",
                   "",
                   {{"SMALL.STF", kSmall}, {"SMALL.bin", kBin}}});
  // Standard output now carries the image, so the checksum line moves to standard error; printed
  // after the image it would add bytes to it. The file name in the line gives way to <stdout>.
  cases.push_back({"ChecksumBesideAnImageOnStandardOutput",
                   {small},
                   {"build", "SMALL.STF", "-f", "bin", "-o", "-", "--checksum"},
                   "",
                   0,
                   kBin,
                   "<stdout>: 16 bytes, sum 0x000C, CRC-32 0x05EFA521\n",
                   {{"SMALL.STF", kSmall}}});

  // Table errors: every one reported, nothing written, the old image kept.
  cases.push_back({"EveryErrorOfTheTable",
                   {{"F.STF", kFaulty}, {"F.HEX", "old\r\n"}},
                   {"build", "F.STF"},
                   "",
                   1,
                   "",
                   kFaultyReport + "F.STF: 6 errors, no image written\n",
                   {{"F.STF", kFaulty}, {"F.HEX", "old\r\n"}}});
  // The expected text is cut from kFaultyReport just before its second error, which leaves the
  // first with its echoed line and caret. The other 6 - 1 = 5 are only counted, and the total
  // still says 6. The search text must match the report's wording: if find() misses it, substr()
  // keeps the whole report.
  cases.push_back({"ErrorsPastTheLimitAreCounted",
                   {{"F.STF", kFaulty}},
                   {"build", "F.STF", "--max-errors", "1"},
                   "",
                   1,
                   "",
                   kFaultyReport.substr(0, kFaultyReport.find("F.STF:5:6")) +
                       "F.STF: 5 more errors not shown\nF.STF: 6 errors, no image written\n",
                   {{"F.STF", kFaulty}}});
  // Tables that fail in or near their three header lines, one row per case. A row gives the table
  // and the error text; the loop below adds the closing line with the count. When a line is
  // missing, the reported position is the line that should have come next: after one title, 2:1.
  const struct {
    const char* name;
    // A \x escape takes in every hex digit after it, so the byte 0x1B is followed by '[' in these
    // rows, which ends it. A digit or a letter from A to F in that place would become part of the
    // escape.
    std::string table;
    std::string report;
    // Must equal the number of errors in `report`, since the closing line is made from it. A row
    // may leave it out when there is one error; DefaultAndALineBoth sets 2 because a bad default
    // value does not stop the state lines from being checked.
    int errors = 1;
  } header_errors[] = {
      {"EmptyFile", "",
       "T.STF:1:1: error: the table ends before its first title line (a table starts with two "
       "titles, then N and the default value)\n"},
      {"OneTitle", "Only\r\n",
       "T.STF:2:1: error: the table ends before its second title line (a table starts with two "
       "titles, then N and the default value)\n"},
      {"NoParameterLine", "A\r\nB\r\n",
       "T.STF:3:1: error: the table ends before its parameter line (a table starts with two "
       "titles, then N and the default value)\n"},
      {"NNotANumber", "A\r\nB\r\nX8 00000000\r\n1XXX 00000001\r\n",
       "T.STF:3:1: error: 'X8' is not a number of address lines (columns 1-2 hold N, 4 to 14)\n"
       "    X8 00000000\n    ^\n"},
      {"ControlBytesQuotedSafely", "A\r\nB\r\n\x1b[ 00000000\r\n",
       "T.STF:3:1: error: '?[' is not a number of address lines (columns 1-2 hold N, 4 to 14)\n"
       "    ?[ 00000000\n    ^\n"},
      {"NTooLarge", "A\r\nB\r\n15 00000000\r\n1XXX 00000001\r\n",
       "T.STF:3:1: error: the number of address lines must be 4 to 14, found 15\n"
       "    15 00000000\n    ^\n"},
      {"NBlank", "A\r\nB\r\n   00000000\r\n1XXX 00000001\r\n",
       "T.STF:3:1: error: the number of address lines must be 4 to 14, found a blank field\n"
       "       00000000\n    ^\n"},
      {"DefaultAndALineBoth", "A\r\nB\r\n 4 0000000a\r\n1XXx 00000001\r\n",
       "T.STF:3:11: error: the default value must be eight binary digits in columns 4-11, found "
       "'a'\n     4 0000000a\n              ^\n"
       "T.STF:4:4: error: 'x' is not a condition (use 0, 1 or X)\n    1XXx 00000001\n       ^\n",
       2},
      {"NoStateLines", "A\r\nB\r\n 4 00000000\r\n",
       "T.STF:4:1: error: no state table lines: the table ends after its parameter line\n"},
      {"TabInConditions", "A\r\nB\r\n 4 00000000\r\n1\tXX 00000001\r\n",
       "T.STF:4:2: error: a TAB is not a condition (use 0, 1 or X)\n    1\tXX 00000001\n     ^\n"},
      {"ControlByteEchoedSafely", "A\r\nB\r\n 4 00000000\r\n1\x1b[X 00000001\r\n",
       "T.STF:4:2: error: byte 0x1B is not a condition (use 0, 1 or X)\n    1?[X 00000001\n"
       "     ^\n"},
  };
  for (const auto& e : header_errors) {
    // Adds the closing line, singular for one error and plural otherwise: "T.STF: 1 error, no
    // image written", but "T.STF: 2 errors, no image written". T.STF alone may remain, so no T.HEX
    // is created.
    cases.push_back({e.name,
                     {{"T.STF", e.table}},
                     {"build", "T.STF"},
                     "",
                     1,
                     "",
                     e.report + "T.STF: " + std::to_string(e.errors) +
                         (e.errors == 1 ? " error" : " errors") + ", no image written\n",
                     {{"T.STF", e.table}}});
  }

  // Trouble: usage errors and files that cannot be read or written.
  cases.push_back({"MissingTable",
                   {},
                   {"build", "NONE.STF"},
                   "",
                   2,
                   "",
                   "stf build: NONE.STF: No such file or directory\n",
                   {}});
  cases.push_back({"TableIsADirectory",
                   {},
                   {"build", "."},
                   "",
                   2,
                   "",
                   "stf build: .: cannot read line 1: Is a directory\n",
                   {}});
  // A table named T.hex has T.hex as its default image name too. The run must stop before it opens
  // the output, or the table would be lost; the unchanged bytes afterwards check that.
  cases.push_back({"ImageWouldReplaceTheTable",
                   {{"T.hex", kSmall}},
                   {"build", "T.hex"},
                   "",
                   2,
                   "",
                   "stf build: the image T.hex would replace the table itself\n",
                   {{"T.hex", kSmall}}});
  // N = 4 gives 2^4 = 16 addresses, and 8 cannot hold them; PaddedToItsOwnSize shows that 16
  // itself is accepted. The limit depends on the table, so the message has the "stf build:" prefix
  // and lacks the help line that a malformed option value brings.
  cases.push_back({"SizeBelowTheTable",
                   {small},
                   {"build", "SMALL.STF", "--size", "8"},
                   "",
                   2,
                   "",
                   "stf build: --size 8 is smaller than the table's 16 addresses\n",
                   {{"SMALL.STF", kSmall}}});
  // The number is fine but Q is no known suffix. The value must be refused whole, not cut down to
  // the 32 in front of it.
  cases.push_back({"SizeNotANumber",
                   {small},
                   {"build", "SMALL.STF", "--size", "32Q"},
                   "",
                   2,
                   "",
                   "--size: '32Q' is not a size (bytes, 0x..., 32K; at most 16M)\n"
                   "Run with --help for more information.\n",
                   {{"SMALL.STF", kSmall}}});
  // An empty value is refused, not taken as the default.
  const struct {
    const char* name;
    // The whole command line, "build" included, unlike the argument lists of the earlier loops,
    // which are appended to a common start.
    std::vector<std::string> arguments;
    // First line of the expected error text, without its line end; the loop adds that and the help
    // line.
    const char* message;
  } empty_values[] = {
      {"EmptyOutputName",
       {"build", "SMALL.STF", "-o", ""},
       "--output: an empty name names no file"},
      {"EmptyTableName", {"build", ""}, "TABLE: an empty name names no file"},
      {"EmptySize", {"build", "SMALL.STF", "--size", ""}, "--size: an empty value says nothing"},
  };
  // `message` is a plain C string, so it is turned into a std::string before the literal is added;
  // two character pointers cannot be joined with +.
  for (const auto& c : empty_values)
    cases.push_back({c.name,
                     {small},
                     c.arguments,
                     "",
                     2,
                     "",
                     std::string(c.message) + "\nRun with --help for more information.\n",
                     {{"SMALL.STF", kSmall}}});
  // Lines that end in CR alone read as one line: the error says why.
  cases.push_back(
      {"LinesEndingInCRAlone",
       {{"OLD.STF", "Old\rsystem\r 4 00000000\r1XXX 00000001\r"}},
       {"build", "OLD.STF"},
       "",
       1,
       "",
       "OLD.STF:2:1: error: the table ends before its second title line (a table starts "
       "with two titles, then N and the default value)\n"
       "OLD.STF:1:1: note: its lines end in CR alone, which reads as one line: end them "
       "in LF or CR LF\n"
       "OLD.STF: 1 error, no image written\n",
       {{"OLD.STF", "Old\rsystem\r 4 00000000\r1XXX 00000001\r"}}});
  // A name shows on one line, as what it is, whatever bytes it holds.
  cases.push_back({"NameWithControlBytes",
                   {small},
                   {"build", "NO\nNE\x1b[31m\xff.STF"},
                   "",
                   2,
                   "",
                   "stf build: NO\\x0ANE\\x1B[31m\\xFF.STF: No such file or directory\n",
                   {{"SMALL.STF", kSmall}}});
  // "100" consists of hex digits but is 256, one more than a byte can hold. It must be refused
  // rather than wrapped round to 00.
  cases.push_back({"FillNotAByte",
                   {small},
                   {"build", "SMALL.STF", "--fill", "100"},
                   "",
                   2,
                   "",
                   "--fill: '100' is not a byte in hex (00 to FF)\n"
                   "Run with --help for more information.\n",
                   {{"SMALL.STF", kSmall}}});
  // The message lists the accepted formats in order, the same nine that the first loop builds. A
  // format added to the program needs a new entry in both places and a golden file in
  // tests/expected.
  cases.push_back({"UnknownFormat",
                   {small},
                   {"build", "SMALL.STF", "-f", "elf"},
                   "",
                   2,
                   "",
                   "--format: elf not in {hex,bin,ihex,srec,vmem,vmemb,mif,coe,logisim}\n"
                   "Run with --help for more information.\n",
                   {{"SMALL.STF", kSmall}}});
  // An empty argument list runs the program by its name alone. It is an error with status 2, and
  // the text goes to standard error, not standard output.
  cases.push_back({"NoCommand",
                   {},
                   {},
                   "",
                   2,
                   "",
                   "A subcommand is required\nRun with --help for more information.\n",
                   {}});
  // The subcommand is present but its table is not. Standard input is not taken in its place; that
  // needs an explicit "-", as in FromStandardInput.
  cases.push_back({"NoTable",
                   {},
                   {"build"},
                   "",
                   2,
                   "",
                   "TABLE is required\nRun with --help for more information.\n",
                   {}});
  // The entry "sub/" creates a directory before the run, and -o then gives its name without the
  // slash. The image must not be placed inside it under a default name: the run fails with status
  // 2.
  cases.push_back({"OutputIsADirectory",
                   {small, {"sub/", ""}},
                   {"build", "SMALL.STF", "-o", "sub"},
                   "",
                   2,
                   "",
                   "stf build: cannot write sub: it is a directory\n",
                   {{"SMALL.STF", kSmall}}});
  return cases;
}
}  // namespace stf::testing
