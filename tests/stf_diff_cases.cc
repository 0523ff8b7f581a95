// The cases of stf diff, as data: a table against its rewrites, against its own image in
// every format, against images whose records leave holes or come out of order, and
// against a chip read back with three flipped bytes and its padding; tables in the
// language, each difference told by their fields too.
#include "tests/stf_cases.h"

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// Replaces the first occurrence of `from` in `text` with `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
  // If `from` is not in the text, find gives npos and replace throws std::out_of_range. An example
  // file that no longer holds the expected line thus stops the building of the cases, instead of
  // leaving a case that compares a text with itself.
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace

// Builds the list in one pass. The values of a case stand in this order: name, input files,
// arguments, standard input, exit status, standard output, standard error, and what kept() makes
// of the same files. The statuses used here are 0 for no difference, 1 for a difference and 2 for
// a side that cannot be compared or a wrong command line.
std::vector<StfCase> diff_cases() {
  const std::string traffic = repository_file("examples", "TRAFFIC.STF");
  const std::pair<std::string, std::string> original{"TRAFFIC.STF", traffic};
  std::vector<StfCase> cases;

  // Rewrites that change nothing: two lines with the same value swapped where they
  // overlap, and an X line split in two.
  const std::string swapped = edited(edited(traffic, "00011X 00110000", "0001X1 0011000x"),
                                     "0001X1 00110000", "00011X 00110000");
  // The small x in 0011000x was a marker. Without it the second edit of the swap would find the
  // line the first edit had just placed, if that stands first, and turn it back. With both lines
  // in place the marker becomes a 0 again. Then 000XXX, addresses 0 to 7, is split into 0000XX for
  // 0 to 3 and 0001XX for 4 to 7, with the same value.
  const std::string rewritten = edited(edited(swapped, "0011000x", "00110000"), "000XXX 00010000",
                                       "0000XX 00010000\n0001XX 00010000");
  cases.push_back({"RewriteThatChangesNothing",
                   {original, {"NEW.STF", rewritten}},
                   {"diff", "TRAFFIC.STF", "NEW.STF"},
                   "",
                   0,
                   "0 of 64 addresses differ\n",
                   "",
                   kept({original, {"NEW.STF", rewritten}})});
  // Main yellow now moves on to state 3 instead of 2.
  const std::string next_state = edited(traffic, "0011XX 01001000", "0011XX 01101000");
  cases.push_back({"NextStateChanged",
                   {original, {"NEW.STF", next_state}},
                   {"diff", "TRAFFIC.STF", "NEW.STF"},
                   "",
                   1,
                   "0x0C-0x0F 0011XX: 0x48 (line 8) | 0x68 (line 8)\n"
                   "4 of 64 addresses differ\n",
                   "",
                   kept({original, {"NEW.STF", next_state}})});
  // The same pair of files as the case before, so the same status 1, but with -q neither the block
  // nor the closing count is printed.
  cases.push_back({"QuietSetsOnlyTheStatus",
                   {original, {"NEW.STF", next_state}},
                   {"diff", "-q", "TRAFFIC.STF", "NEW.STF"},
                   "",
                   1,
                   "",
                   "",
                   kept({original, {"NEW.STF", next_state}})});

  // The small table against each image stf build makes of it.
  const std::pair<std::string, std::string> small{"SMALL.STF", kStfSmall};
  // These names are read from tests/expected and also given to the command as they are, so their
  // endings and the case of their letters take part in the test.
  for (const char* image : {"SMALL.HEX", "SMALL.bin", "SMALL.ihx", "SMALL.s19", "SMALL.mem",
                            "SMALL.memb", "SMALL.mif", "SMALL.coe", "SMALL.logisim"}) {
    const std::pair<std::string, std::string> file{image, repository_file("tests/expected", image)};
    // image + 6 steps over "SMALL.", so SMALL.HEX gives OwnImage_HEX. A name added to the list
    // needs a stem of the same length, or the case gets a wrong name.
    cases.push_back({std::string("OwnImage_") + (image + 6),
                     {small, file},
                     {"diff", "SMALL.STF", image},
                     "",
                     0,
                     "0 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
  }

  // Images placed at a CPU's address: compared from there on, the images' offset or a
  // side's own; off by one, each address takes its neighbour's value; left out, compared
  // from 0 with a note of where the image starts; a table has no offset of its own.
  const std::pair<std::string, std::string> at_8000{
      "SMALL-8000.s19", repository_file("tests/expected", "SMALL-8000.s19")};
  // 0x18000 is 98304 in decimal. One case below gives the offset in hex and another in decimal,
  // and both expect the note to show it in hex.
  const std::pair<std::string, std::string> at_18000{
      "SMALL-18000.ihx", repository_file("tests/expected", "SMALL-18000.ihx")};
  // 0x8000000 is 128M, well past the 16M at which an image without an offset is refused further
  // down. With the offset taken off, its addresses start at 0 again.
  const std::pair<std::string, std::string> at_8000000{
      "SMALL-8000000.ihx", repository_file("tests/expected", "SMALL-8000000.ihx")};
  const std::pair<std::string, std::string> bin{"SMALL.bin",
                                                repository_file("tests/expected", "SMALL.bin")};
  // A std::string and not a literal, so that the rows below can join more text to it with +. The
  // note is expected on standard output, ahead of the differences.
  const std::string from_8000 = "note: SMALL-8000.s19 is compared from 0x8000 on, as address 0\n";
  // The small table holds 0x00 at 0x00-0x07, 0x01 at 0x08-0x0B and 0x02 at 0x0C-0x0F. With the
  // offset one too low, address 0x00 falls on 0x7FFF, which the image lacks; 0x08 falls on 0x8007
  // and reads 0x00; 0x0C falls on 0x800B and reads 0x01. The last byte, 0x800F, lands at 0x10,
  // past the table. That makes 3 of 16 addresses, and the extra byte is told on lines of its own.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    // Given without the leading "diff", which the loop below puts in front. The options stand
    // before the file names in some rows and after them in others.
    std::vector<std::string> arguments;
    // With the offset left out the status is 1: the image has nothing at 0x00-0x0F, so 16 of 16
    // addresses differ. Its bytes past the table run from 0x0010 to 0x800F, which is 0x8000 or
    // 32768 addresses, most of them a hole. With -q the note about the offset is silent as well.
    int status;
    // Notes about offsets belong to the report and go to `out`. The three refusals, with status 2,
    // leave `out` empty and say why in `err`.
    std::string out, err;
  } offsets[] = {
      {"OffsetOfTheImage",
       {small, at_8000},
       {"--offset", "0x8000", "SMALL.STF", "SMALL-8000.s19"},
       0,
       from_8000 + "0 of 16 addresses differ\n",
       ""},
      {"OffsetOfOneSide",
       {bin, at_18000},
       {"SMALL.bin", "SMALL-18000.ihx", "--b-offset", "0x18000"},
       0,
       "note: SMALL-18000.ihx is compared from 0x18000 on, as address 0\n"
       "0 of 16 addresses differ\n",
       ""},
      {"OffsetOfEachImage",
       {at_8000, at_18000},
       {"--a-offset", "0x8000", "--b-offset", "98304", "SMALL-8000.s19", "SMALL-18000.ihx"},
       0,
       from_8000 + "note: SMALL-18000.ihx is compared from 0x18000 on, as address 0\n"
                   "0 of 16 addresses differ\n",
       ""},
      {"OffsetOffByOne",
       {small, at_8000},
       {"--offset", "0x7FFF", "SMALL.STF", "SMALL-8000.s19"},
       1,
       "note: SMALL-8000.s19 is compared from 0x7FFF on, as address 0\n"
       "0x00: not in SMALL-8000.s19\n"
       "0x08 1000: 0x01 (line 4) | 0x00\n"
       "0x0C 1100: 0x02 (line 5) | 0x01\n"
       "0x10: 0x02 in SMALL-8000.s19, not 0xFF\n"
       "SMALL-8000.s19 has 1 more bytes (0x10-0x10), not all 0xFF\n"
       "3 of 16 addresses differ\n",
       ""},
      {"OffsetPast16M",
       {small, at_8000000},
       {"--offset", "0x08000000", "SMALL.STF", "SMALL-8000000.ihx"},
       0,
       "note: SMALL-8000000.ihx is compared from 0x8000000 on, as address 0\n"
       "0 of 16 addresses differ\n",
       ""},
      {"OffsetLeftOut", {small, at_8000}, {"SMALL.STF", "SMALL-8000.s19", "-q"}, 1, "", ""},
      {"OffsetLeftOutIsToldOf",
       {small, at_8000},
       {"SMALL.STF", "SMALL-8000.s19"},
       1,
       "note: SMALL-8000.s19 gives no address below 0x8000; --b-offset 0x8000 compares it from "
       "there\n"
       "0x0000-0x000F: not in SMALL-8000.s19\n"
       "0x0010-0x7FFF: not in SMALL-8000.s19\n"
       "0x8000-0x8007: 0x00 in SMALL-8000.s19, not 0xFF\n"
       "0x8008-0x800B: 0x01 in SMALL-8000.s19, not 0xFF\n"
       "0x800C-0x800F: 0x02 in SMALL-8000.s19, not 0xFF\n"
       "SMALL-8000.s19 has 32768 more bytes (0x0010-0x800F), not all 0xFF\n"
       "16 of 16 addresses differ\n",
       ""},
      {"OffsetOfATable",
       {small, at_8000},
       {"--a-offset", "0x8000", "SMALL.STF", "SMALL-8000.s19"},
       2,
       "",
       "stf diff: SMALL.STF is a table, whose addresses start at 0: --a-offset applies to an "
       "image\n"},
      {"OffsetOfTwoTables",
       {small, {"B.STF", kStfSmall}},
       {"--offset", "1", "SMALL.STF", "B.STF"},
       2,
       "",
       "stf diff: both sides are tables, whose addresses start at 0: --offset applies to "
       "images\n"},
      {"OffsetNotAnAddress",
       {small, at_8000},
       {"--offset", "8000h", "SMALL.STF", "SMALL-8000.s19"},
       2,
       "",
       "--offset: '8000h' is not an address (decimal, 0x..., below 2^32)\n"
       "Run with --help for more information.\n"},
  };
  for (const auto& o : offsets) {
    std::vector<std::string> command{"diff"};
    command.insert(command.end(), o.arguments.begin(), o.arguments.end());
    // The braces follow the order of the values in a case; the empty string after the command is
    // its standard input.
    cases.push_back({o.name, o.files, command, "", o.status, o.out, o.err, kept(o.files)});
  }

  // Records out of order with a hole at 0x04-0x07: a difference, at its place; with
  // --holes=fill it holds the fill value, the erased FF by default (four differences),
  // or --fill 00 (the table's own bytes).
  const struct {
    // The loop cuts the name after its first four characters, so it has to start with "GAP." for
    // the cases to be named rightly.
    const char* name;
    // Each image gives zeros at 0x00-0x03, ones at 0x08-0x0B and twos at 0x0C-0x0F, the table's
    // own values. What is left to differ is the hole alone, and the three formats must lead to the
    // same report.
    std::string image;
  } holes[] = {{"GAP.ihx",
                ":0400000000000000FC\n:04000C0002020202E8\n:0400080001010101F0\n"
                ":00000001FF\n"},
               {"GAP.s19", "S10B00080101010102020202E0\nS107000000000000F8\nS9030000FC\n"},
               {"GAP.mem", "@00\n00 00 00 00\n@0C\n02 02 02 02\n@08\n01 01 01 01\n"}};
  for (const auto& hole : holes) {
    const std::pair<std::string, std::string> file{hole.name, hole.image};
    // Skips "GAP.", which leaves ihx, s19 or mem to tell the cases of the three formats apart.
    const std::string format = hole.name + 4;
    // The table holds 0x00 in the hole. As the image has no value there to set against it, the
    // report says "not in" with the range, and shows neither the row's conditions nor two words.
    cases.push_back({"HoleIsADifference_" + format,
                     {small, file},
                     {"diff", "SMALL.STF", hole.name},
                     "",
                     1,
                     "0x04-0x07: not in " + std::string(hole.name) + "\n4 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
    // Now the hole has a value, 0xFF, so the block is told like any other: conditions 01XX, and
    // the table's 0x00 marked as its default because no line of the table covers 0x04-0x07.
    cases.push_back({"HoleHoldsTheFill_" + format,
                     {small, file},
                     {"diff", "SMALL.STF", hole.name, "--holes=fill"},
                     "",
                     1,
                     "0x04-0x07 01XX: 0x00 (default) | 0xFF\n"
                     "4 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
    // The fill is read as hex, and 00 is what the table holds at 0x04-0x07, so the hole closes
    // without a difference and the status turns to 0.
    cases.push_back({"HoleHoldsTheFillNamed_" + format,
                     {small, file},
                     {"diff", "SMALL.STF", hole.name, "--holes=fill", "--fill", "00"},
                     "",
                     0,
                     "0 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
  }

  // $readmemh text of a 32-address chip, its upper half first: each @ is a whole hex
  // address (@1C is 28, @10 is 16). One byte differs, at 0x1B.
  const std::string wider = "Wider\r\nRun\r\n 5 00000000\r\nX1XXX 00000001\r\nX11XX 00000010\r\n";
  // The table gives 2 at 0x1C-0x1F, since X11XX stands after X1XXX and wins where both match, and
  // 1 at 0x18-0x1B. The text ends its @18 line with 00 instead of 01, and that byte is address
  // 0x1B. The comment line in front must be passed over.
  const std::string words =
      "// read back, upper half first\n@1C\n02 02 02 02\n@18\n01 01 01 00\n"
      "@10\n00 00 00 00 00 00 00 00\n@0\n00 00 00 00 00 00 00 00 01 01 01 01 02 02 02 02\n";
  // The count is worded for one address here: "1 of 32 addresses differs", where larger counts
  // take "differ". A change to the wording has to keep both forms.
  cases.push_back({"HexWordsAtWideAddresses",
                   {{"WIDE.STF", wider}, {"CHIP.mem", words}},
                   {"diff", "WIDE.STF", "CHIP.mem"},
                   "",
                   1,
                   "0x1B 11011: 0x01 (line 4) | 0x00\n"
                   "1 of 32 addresses differs\n",
                   "",
                   kept({{"WIDE.STF", wider}, {"CHIP.mem", words}})});

  // A 32 KiB chip read back: three bytes flipped, the rest of the chip erased.
  std::string chip = kStfSmallBin + std::string(32768 - 16, '\xff');
  // Address 2 is covered by no line of the table, so the report names the default as the source of
  // its 0x00.
  chip[2] = '\x80';
  chip[9] = '\x00';
  // 0xFF is also what an erased byte reads as, but at 0x0F the table wants 0x02. Inside the
  // table's own addresses such a byte is a difference like any other.
  chip[15] = '\xff';
  // The 32768 - 16 = 32752 bytes past the table are 0xFF throughout, so they get a note and do not
  // count: 3 of 16. Addresses are written with four digits here, since the larger side reaches
  // 0x7FFF.
  cases.push_back({"ChipReadBack",
                   {small, {"CHIP.BIN", chip}},
                   {"diff", "SMALL.STF", "CHIP.BIN"},
                   "",
                   1,
                   "0x0002 0010: 0x00 (default) | 0x80\n"
                   "0x0009 1001: 0x01 (line 4) | 0x00\n"
                   "0x000F 1111: 0x02 (line 5) | 0xFF\n"
                   "note: CHIP.BIN has 32752 more bytes (0x0010-0x7FFF), all 0xFF\n"
                   "3 of 16 addresses differ\n",
                   "",
                   kept({small, {"CHIP.BIN", chip}})});
  // The same bytes come by standard input, which has no name to tell the format by, and are still
  // taken as binary. The report is the same, with <stdin> in place of the file name.
  cases.push_back({"ChipOnStandardInput",
                   {small},
                   {"diff", "SMALL.STF", "-"},
                   chip,
                   1,
                   "0x0002 0010: 0x00 (default) | 0x80\n"
                   "0x0009 1001: 0x01 (line 4) | 0x00\n"
                   "0x000F 1111: 0x02 (line 5) | 0xFF\n"
                   "note: <stdin> has 32752 more bytes (0x0010-0x7FFF), all 0xFF\n"
                   "3 of 16 addresses differ\n",
                   "",
                   kept({small})});
  std::string programmed = kStfSmallBin + std::string(32768 - 16, '\xff');
  // 20000 is 0x4E20, far past the table's last address 0x0F and inside the padding.
  programmed[20000] = '\x00';
  // The status is 1 although 0 of 16 addresses differ: a byte past the table that is not 0xFF is
  // enough. The line about the extra bytes then loses its "note:" and says "not all 0xFF".
  cases.push_back({"ExtraBytesNotErased",
                   {small, {"CHIP.BIN", programmed}},
                   {"diff", "SMALL.STF", "CHIP.BIN", "--b-format", "bin"},
                   "",
                   1,
                   "0x4E20: 0x00 in CHIP.BIN, not 0xFF\n"
                   "CHIP.BIN has 32752 more bytes (0x0010-0x7FFF), not all 0xFF\n"
                   "0 of 16 addresses differ\n",
                   "",
                   kept({small, {"CHIP.BIN", programmed}})});

  // Tables of different sizes are compared over the smaller.
  cases.push_back({"DifferentAddressLines",
                   {small, {"WIDE.STF", wider}},
                   {"diff", "SMALL.STF", "WIDE.STF"},
                   "",
                   0,
                   "note: SMALL.STF has N = 4, WIDE.STF has N = 5: compared over the first 16 "
                   "addresses\n"
                   "0 of 16 addresses differ\n",
                   "",
                   kept({small, {"WIDE.STF", wider}})});

  // Holes: addresses a file leaves out differ, unless taken as the fill value.
  const std::string half_ihx = ":080000000000000000000000F8\n:00000001FF\n";
  // Makes a case with SMALL.STF as the first side and the given file as the second. The options go
  // after both names, and standard input stays empty. It holds `small` by reference, so it may be
  // used only inside this function.
  const auto one_side = [&](std::string name, std::string file, std::string text,
                            std::vector<std::string> options, int status, std::string out,
                            std::string err) {
    std::vector<std::string> arguments{"diff", "SMALL.STF", file};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const std::pair<std::string, std::string> side{file, text};
    return StfCase{std::move(name), {small, side},  arguments,      "",
                   status,          std::move(out), std::move(err), kept({small, side})};
  };
  // The one record gives eight zeros for 0x00-0x07, equal to the table. The upper half is absent,
  // so 8 of 16 addresses differ.
  cases.push_back(one_side("HolesDiffer", "PART.ihx", half_ihx, {}, 1,
                           "0x08-0x0F: not in PART.ihx\n8 of 16 addresses differ\n", ""));
  cases.push_back(one_side("HolesTakenAsFill", "PART.ihx", half_ihx,
                           {"--holes=fill", "--fill", "01"}, 1,
                           "0x0C-0x0F 11XX: 0x02 (line 5) | 0x01\n4 of 16 addresses differ\n", ""));
  // Twelve bytes reach to 0x0B. A binary file has no addresses of its own, so what lies past its
  // end is told in the same way as a hole.
  cases.push_back(one_side("ShortImageLeavesAddressesOut", "SHORT.bin", kStfSmallBin.substr(0, 12),
                           {}, 1, "0x0C-0x0F: not in SHORT.bin\n4 of 16 addresses differ\n", ""));
  // Two images and no table. A.mem gives addresses 0 and 3, B.mem gives 0, 1 and 3. The highest
  // address is 3, so four are compared. Address 2 is in neither file and still counts as a
  // difference, which makes 2 of 4.
  const std::vector<std::pair<std::string, std::string>> sparse{{"A.mem", "00 @3 00\n"},
                                                                {"B.mem", "00 00 @3 00\n"}};
  cases.push_back({"HolesOnBothSides",
                   sparse,
                   {"diff", "A.mem", "B.mem"},
                   "",
                   1,
                   "0x01: not in A.mem\n0x02: not in A.mem or B.mem\n2 of 4 addresses differ\n",
                   "",
                   kept(sparse)});
  cases.push_back(one_side(
      "LenientReadsOnPastAGarbageLine", "G.ihx",
      edited(repository_file("tests/expected", "SMALL.ihx"), "\n:", "\nhello\n:"), {"--lenient"}, 0,
      "0 of 16 addresses differ\n", "G.ihx:2: warning: 'hello' is not an Intel HEX record\n"));

  // Files that read as their format, the one their name gives: line ends, marks and
  // comments that are allowed, and bytes that only look like text.
  const std::string sound_words =
      "\xEF\xBB\xBF/* read back\r\n  on Monday */\r\n@00 00 00 00 00 00 00 00 00\r\n"
      "01 01 01 01 // four\r\n0_2 02 02 02\r\n\r\n\x1a";
  // Numbers in the content are hex: [8..B] is four addresses, and the list after C fills 0x0C to
  // 0x0F one by one. DEPTH stands before WIDTH, and a comment between percent signs follows a
  // value.
  const std::string sound_mif =
      "DEPTH = 16;\nWIDTH = 8;\nCONTENT BEGIN\n[0..7] : 0;\n[8..B] : 1; % the rest %\n"
      "C : 2 2 2 2;\nEND;\n";
  // The text brings a byte order mark, a block comment over two lines, CR LF line ends, an
  // underscore inside 0_2 (read as 02), an empty line and a 0x1A at the end. None of them may
  // change the sixteen bytes.
  cases.push_back(one_side("HexWordsWithMarksAndComments", "CHIP.txt", sound_words, {}, 0,
                           "0 of 16 addresses differ\n", ""));
  cases.push_back(
      one_side("MifWithRanges", "CHIP.MIF", sound_mif, {}, 0, "0 of 16 addresses differ\n", ""));
  // The first byte is ':' (0x3A), with which an Intel HEX record would begin. The file must still
  // be read as binary, and then that byte is the one difference from the table's 0x00.
  cases.push_back(one_side("BytesThatStartAsARecord", "CHIP.rom", ":" + kStfSmallBin.substr(1), {},
                           1, "0x00 0000: 0x00 (default) | 0x3A\n1 of 16 addresses differs\n", ""));

  // Files refused at the line, and the reason.
  const std::string small_ihx = repository_file("tests/expected", "SMALL.ihx");
  const std::string small_s19 = repository_file("tests/expected", "SMALL.s19");
  // Records added here carry a right checksum, so that the reason tested is the one reported. In
  // S104000001FA, 04 + 00 + 00 + 01 is 05, whose complement is FA; in :0100100001EE the bytes add
  // up to 12, and EE brings the sum to 100 hex. BadChecksum does the opposite and changes nothing
  // but the checksum, E4 to E5.
  const struct {
    const char* name;
    const char* file;
    // Several texts stand just past a limit: @1000000 is 16M, one past the last address of the
    // largest image; in the MIF texts 10 is hex for 16, one past the last address of a depth of
    // 16, and 100 is 256, one more than eight bits hold.
    std::string text;
    // The whole of standard error. The number after the file name is the line refused or, where an
    // end record is missing, the last line of the file.
    const char* err;
  } refused[] = {
      {"GarbageLineInIntelHex", "G.ihx", edited(small_ihx, "\n:", "\nhello\n:"),
       "G.ihx:2: 'hello' is not an Intel HEX record\n"},
      {"IntelHexWithoutItsEnd", "N.ihx", edited(small_ihx, ":00000001FF\n", ""),
       "N.ihx:1: the file ends without the end record (:00000001FF)\n"},
      {"RecordAfterTheEnd", "A.ihx", small_ihx + ":0100100001EE\n",
       "A.ihx:3: a record after the end record (line 2)\n"},
      {"BadChecksum", "C.ihx", edited(small_ihx, "E4", "E5"),
       "C.ihx:1: the checksum does not match the record\n"},
      {"ConflictingRecords", "C.s19", edited(small_s19, "S5", "S104000001FA\nS5"),
       "C.s19:3: address 0x00 is given 0x01 here but 0x00 before\n"},
      {"SRecordsWithoutTheirEnd", "N.s19",
       edited(edited(small_s19, "S9030000FC\n", ""), "S5030001FB\n", ""),
       "N.s19:2: the file ends without an end record (S7, S8 or S9)\n"},
      {"HexWordPastAByte", "W.HEX", "00 100\n", "W.HEX:1: '100' is more than a byte (FF)\n"},
      {"UnknownDigit", "X.mem", "@0\n00 xx\n",
       "X.mem:2: 'xx' has an unknown digit (x or z), which a memory cannot hold\n"},
      {"AddressPastTheLargestImage", "P.vmem", "@1000000 00\n",
       "P.vmem:1: '@1000000' is past the largest image (16M)\n"},
      {"MifWiderThanABYte", "W.mif", "WIDTH = 16;\nDEPTH = 16;\nCONTENT BEGIN\n0 : 0;\nEND;\n",
       "W.mif:1: WIDTH = 16: only memories 8 bits wide are read\n"},
      {"MifPastItsDepth", "D.mif", "WIDTH = 8;\nDEPTH = 16;\nCONTENT BEGIN\n[0..10] : 0;\nEND;\n",
       "D.mif:4: address 0x10 is past DEPTH = 16\n"},
      {"MifValuePastWidth", "V.mif", "WIDTH = 8;\nDEPTH = 16;\nCONTENT BEGIN\n0 : 100;\nEND;\n",
       "V.mif:4: '100' is wider than WIDTH = 8\n"},
      {"TextOfNoFormat", "NOTES", "one bad line\n",
       "stf diff: NOTES: text of no format read here; name its format (hex, bin, ihex, srec, "
       "vmem, vmemb, mif, coe, logisim) with --a-format or --b-format\n"},
  };
  // A refused file gives status 2 and nothing on standard output: no part of a comparison is
  // printed before the reason.
  for (const auto& r : refused) cases.push_back(one_side(r.name, r.file, r.text, {}, 2, "", r.err));

  // Trouble.
  cases.push_back({"MissingSide",
                   {small},
                   {"diff", "SMALL.STF", "NONE.BIN"},
                   "",
                   2,
                   "",
                   "stf diff: NONE.BIN: No such file or directory\n",
                   kept({small})});
  // An empty name is refused as a wrong argument, with the hint at --help, and not as a file that
  // cannot be found. B is what the message calls the second side.
  cases.push_back({"EmptyPath",
                   {small},
                   {"diff", "SMALL.STF", ""},
                   "",
                   2,
                   "",
                   "B: an empty name names no file\nRun with --help for more information.\n",
                   kept({small})});
  // A table is a table by its third line, whatever its name: after NUL padding, and
  // after a title longer than the first bytes a format is told by.
  {
    // The count is passed to the constructor because a literal would end at its first NUL.
    const std::string padded = kStfSmall + std::string(100, '\0');
    // substr(7) drops the first line of the small table, five characters and CR LF. The new title
    // is 5000 characters long, so the third line, by which a table is known, starts more than 5000
    // bytes into the file.
    const std::string long_title = std::string(5000, 'T') + "\r\n" + kStfSmall.substr(7);
    // The first element names its pair type, so that the braces of the second can be turned into
    // the same type. Neither file ends in .stf, so the name does not help, and the table is the
    // first side here.
    for (const auto& [name, table] : {std::pair<const char*, std::string>{"PADDED.tbl", padded},
                                      {"LONGTITLE.tbl", long_title}})
      cases.push_back({std::string("TableSide") + (name[0] == 'P' ? "Padded" : "LongTitle"),
                       {small, {name, table}},
                       {"diff", name, "SMALL.STF"},
                       "",
                       0,
                       "0 of 16 addresses differ\n",
                       "",
                       kept({small, {name, table}})});
  }
  // Standard input can be read through once, so it cannot serve both sides. The refusal comes from
  // the command line, with the hint at --help.
  cases.push_back({"BothSidesStandardInput",
                   {small},
                   {"diff", "-", "-"},
                   "",
                   2,
                   "",
                   "diff: only one side can be standard input\nRun with --help for more information.\n",
                   kept({small})});
  // The name ends in .IHX in capitals and the file is still read as Intel HEX. The Z is met as a
  // character that is no hex digit, before the length of the record can matter.
  cases.push_back({"MalformedIntelHex",
                   {small, {"BAD.IHX", ":10000000ZZ\n"}},
                   {"diff", "SMALL.STF", "BAD.IHX"},
                   "",
                   2,
                   "",
                   "BAD.IHX:1: a hex digit is missing: the record is cut short or holds another "
                   "character\n",
                   kept({small, {"BAD.IHX", ":10000000ZZ\n"}})});
  // Columns count from 1, so the small x of 1x00 is at 4:2. The status is 2 and not 1, because 1
  // would say that the two sides differ.
  cases.push_back({"TableWithErrors",
                   {small, {"F.STF", "A\r\nB\r\n 4 00000000\r\n1x00 00000001\r\n"}},
                   {"diff", "SMALL.STF", "F.STF"},
                   "",
                   2,
                   "",
                   "F.STF:4:2: error: 'x' is not a condition (use 0, 1 or X)\n"
                   "    1x00 00000001\n     ^\n"
                   "F.STF: 1 error, nothing to compare\n",
                   kept({small, {"F.STF", "A\r\nB\r\n 4 00000000\r\n1x00 00000001\r\n"}})});
  // The third line has seven digits for the default, so it does not make the file a table, but the
  // name G.stf does. The error is therefore about the table and not about an unknown format. It
  // points at column 11, just past the ten characters of the line.
  cases.push_back({"TableByItsName",
                   {small, {"G.stf", "A\r\nB\r\n 4 0000000\r\n1000 00000001\r\n"}},
                   {"diff", "SMALL.STF", "G.stf"},
                   "",
                   2,
                   "",
                   "G.stf:3:11: error: the default value must be eight binary digits in columns "
                   "4-11, found the end of the line\n"
                   "     4 0000000\n              ^\n"
                   "G.stf: 1 error, nothing to compare\n",
                   kept({small, {"G.stf", "A\r\nB\r\n 4 0000000\r\n1000 00000001\r\n"}})});
  // Tables in the language: each block of differences also as a row's conditions, each
  // side's word by its fields, and the fields that differ; rows named by their lines.
  const std::string lamps =
      "stf 2\ntitle Lamps\nin  s A3-A2\nin  go A1\nin  btn A0\nout n D7-D6\nout lamp D0\n"
      "out !busy D1\ndefault n=3\n* : n=s\ns=1..2 if go || btn : n=s+1, lamp\nunused s=3\n";
  // busy is active low on D1: a row that names it clears the bit. The first edit takes the rows
  // n=s from 0x02 to 0x00 for s=0. The second drops lamp, D0, from the other row, so 0x83 becomes
  // 0x82 for s=1. No lines are added, so rows keep the numbers 10 and 11.
  const std::string busy = edited(edited(lamps, "* : n=s\n", "* : n=s busy\n"), "n=s+1, lamp",
                                  "n=s+1");
  // Changes the second row alone. For s=1 its word goes from 0x83 (n=2, lamp, busy at rest) to
  // 0x40 (n=1, no lamp, busy active), so three fields differ at once.
  const std::string three = edited(lamps, "n=s+1, lamp", "n=s, busy");
  // The condition "go || btn" gives two blocks for each s, and they overlap: 01X1 is addresses 5
  // and 7, 011X is 6 and 7. Address 7 is told in both but counted once, so s=1 gives 1 + 3
  // addresses, s=2 the same, and s=0 four: 12 of 16. A block whose addresses do not follow one
  // another, such as 01X1, has no range in front.
  const std::string busy_report =
      "0x00-0x03 00XX: 0x02 (line 10) | 0x00 (line 10)\n"
      "  s=0 -> n=0 | n=0 busy (busy differs)\n"
      "0x04 0100: 0x42 (line 10) | 0x40 (line 10)\n"
      "  s=1 go=0 btn=0 -> n=1 | n=1 busy (busy differs)\n"
      "01X1: 0x83 (line 11) | 0x82 (line 11)\n"
      "  s=1 btn=1 -> n=2 lamp | n=2 (lamp differs)\n"
      "0x06-0x07 011X: 0x83 (line 11) | 0x82 (line 11)\n"
      "  s=1 go=1 -> n=2 lamp | n=2 (lamp differs)\n"
      "0x08 1000: 0x82 (line 10) | 0x80 (line 10)\n"
      "  s=2 go=0 btn=0 -> n=2 | n=2 busy (busy differs)\n"
      "10X1: 0xC3 (line 11) | 0xC2 (line 11)\n"
      "  s=2 btn=1 -> n=3 lamp | n=3 (lamp differs)\n"
      "0x0A-0x0B 101X: 0xC3 (line 11) | 0xC2 (line 11)\n"
      "  s=2 go=1 -> n=3 lamp | n=3 (lamp differs)\n"
      "12 of 16 addresses differ\n";
  const std::vector<std::pair<std::string, std::string>> pair{{"L.stf", lamps}, {"B.stf", busy}};
  cases.push_back({"LanguageTablesByTheirFields", pair, {"diff", "L.stf", "B.stf"}, "", 1,
                   busy_report, "", kept(pair)});
  // The same text under two names, so that a difference could come from nothing but the reading or
  // the comparing.
  const std::vector<std::pair<std::string, std::string>> same{{"L.stf", lamps},
                                                              {"S.stf", lamps}};
  cases.push_back({"LanguageTablesTheSame", same, {"diff", "L.stf", "S.stf"}, "", 0,
                   "0 of 16 addresses differ\n", "", kept(same)});
  const std::vector<std::pair<std::string, std::string>> fields{{"L.stf", lamps},
                                                                {"T.stf", three}};
  // The row for n=s is the same on both sides, which leaves s=1 and s=2 with go or btn: 5, 6, 7,
  // 9, A and B, six addresses. The differing fields are listed from the highest data line down, so
  // busy (D1) comes before lamp (D0), although the table declares lamp first.
  cases.push_back({"LanguageFieldsThatDiffer",
                   fields,
                   {"diff", "L.stf", "T.stf"},
                   "",
                   1,
                   "01X1: 0x83 (line 11) | 0x40 (line 11)\n"
                   "  s=1 btn=1 -> n=2 lamp | n=1 busy (n, busy and lamp differ)\n"
                   "0x06-0x07 011X: 0x83 (line 11) | 0x40 (line 11)\n"
                   "  s=1 go=1 -> n=2 lamp | n=1 busy (n, busy and lamp differ)\n"
                   "10X1: 0xC3 (line 11) | 0x80 (line 11)\n"
                   "  s=2 btn=1 -> n=3 lamp | n=2 busy (n, busy and lamp differ)\n"
                   "0x0A-0x0B 101X: 0xC3 (line 11) | 0x80 (line 11)\n"
                   "  s=2 go=1 -> n=3 lamp | n=2 busy (n, busy and lamp differ)\n"
                   "6 of 16 addresses differ\n",
                   "",
                   kept(fields)});
  // An image's words are named by the fields of the table it is compared with, on either
  // side; an address line in no field is named A<k>, a data line in no field D<k>.
  const std::string lines =
      "stf 2\nin  a A3-A2\nin  b A0\nout !en D7\nout v D3-D0\na=2 : v=9 en\n";
  // The table gives 0x80 by default, as en is active low on D7 and at rest, and 0x09 for a=2. The
  // dump departs from it twice: 00 at address 0, where D7 is low and en thus reads as active, and
  // 29 at 0x0B, which is 0x09 with D5 added.
  const std::string dump = "00 80 80 80 80 80 80 80 09 09 09 29 80 80 80 80\n";
  const std::vector<std::pair<std::string, std::string>> read_back{{"F.stf", lines},
                                                                   {"chip.hex", dump}};
  // A1 and D5 belong to no field, so they appear under their own names, as A1=0 and as D5. The
  // image's words are split by the table's fields, and no source is given after them because an
  // image has no lines to name.
  cases.push_back({"LanguageTableAgainstAnImage",
                   read_back,
                   {"diff", "F.stf", "chip.hex"},
                   "",
                   1,
                   "0x00 0000: 0x80 (default) | 0x00\n"
                   "  a=0 A1=0 b=0 -> v=0 | en v=0 (en differs)\n"
                   "0x0B 1011: 0x09 (line 6) | 0x29\n"
                   "  a=2 A1=1 b=1 -> en v=9 | en D5 v=9 (D5 differs)\n"
                   "2 of 16 addresses differ\n",
                   "",
                   kept(read_back)});
  // The same files with the sides exchanged. The columns change places, but the fields still come
  // from the table, now the second side, and the name of the differing field stays the same.
  cases.push_back({"ImageAgainstALanguageTable",
                   read_back,
                   {"diff", "chip.hex", "F.stf"},
                   "",
                   1,
                   "0x00 0000: 0x00 | 0x80 (default)\n"
                   "  a=0 A1=0 b=0 -> en v=0 | v=0 (en differs)\n"
                   "0x0B 1011: 0x29 | 0x09 (line 6)\n"
                   "  a=2 A1=1 b=1 -> en D5 v=9 | en v=9 (D5 differs)\n"
                   "2 of 16 addresses differ\n",
                   "",
                   kept(read_back)});
  // Its lowered form names lines of its own; the language side still names the fields.
  const std::string lowered =
      "Lamps\r\n\r\n 4 11000010\r\n00XX 00000010   line 10\r\n0100 01000010   line 10\r\n"
      "1000 10000010   line 10\r\n0101 10000011   line 11\r\n011X 10000011   line 11\r\n"
      "1001 11000011   line 11\r\n101X 11000011   line 11\r\n";
  const std::vector<std::pair<std::string, std::string>> plain{{"L.STF", lowered},
                                                               {"B.stf", busy}};
  // The lowered rows do not overlap: 0101 stands alone beside 011X, where the language table alone
  // gave 01X1. Blocks follow these rows, so addresses 5 and 9 are told by themselves. The words
  // and the count of 12 match the report for the two language tables.
  cases.push_back({"PlainTableAgainstALanguageTable",
                   plain,
                   {"diff", "L.STF", "B.stf"},
                   "",
                   1,
                   "0x00-0x03 00XX: 0x02 (line 4) | 0x00 (line 10)\n"
                   "  s=0 -> n=0 | n=0 busy (busy differs)\n"
                   "0x04 0100: 0x42 (line 5) | 0x40 (line 10)\n"
                   "  s=1 go=0 btn=0 -> n=1 | n=1 busy (busy differs)\n"
                   "0x05 0101: 0x83 (line 7) | 0x82 (line 11)\n"
                   "  s=1 go=0 btn=1 -> n=2 lamp | n=2 (lamp differs)\n"
                   "0x06-0x07 011X: 0x83 (line 8) | 0x82 (line 11)\n"
                   "  s=1 go=1 -> n=2 lamp | n=2 (lamp differs)\n"
                   "0x08 1000: 0x82 (line 6) | 0x80 (line 10)\n"
                   "  s=2 go=0 btn=0 -> n=2 | n=2 busy (busy differs)\n"
                   "0x09 1001: 0xC3 (line 9) | 0xC2 (line 11)\n"
                   "  s=2 go=0 btn=1 -> n=3 lamp | n=3 (lamp differs)\n"
                   "0x0A-0x0B 101X: 0xC3 (line 10) | 0xC2 (line 11)\n"
                   "  s=2 go=1 -> n=3 lamp | n=3 (lamp differs)\n"
                   "12 of 16 addresses differ\n",
                   "",
                   kept(plain)});
  // A language table with errors is told as build tells it, and compares nothing.
  const std::vector<std::pair<std::string, std::string>> broken{
      {"L.stf", lamps}, {"E.stf", "stf 2\nin a A3-A0\nout o D7-D0\na=1 : o=256\n"}};
  // The error is found when the row is worked out for an address, so the message names the address
  // and its field values besides the place 4:7. 256 is one more than eight lines hold. As with the
  // plain table that has errors, the status is 2 and standard output stays empty.
  cases.push_back({"LanguageTableWithErrors",
                   broken,
                   {"diff", "L.stf", "E.stf"},
                   "",
                   2,
                   "",
                   "E.stf:4:7: error: 'o' = 256 does not fit (8 lines: 0 to 255) at address 0x1 "
                   "(a=1)\n"
                   "    a=1 : o=256\n"
                   "          ^\n"
                   "E.stf: 1 error, nothing to compare\n",
                   kept(broken)});
  return cases;
}

}  // namespace stf::testing
