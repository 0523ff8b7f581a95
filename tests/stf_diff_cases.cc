// The cases of stf diff, as data: a table against its rewrites, against its own image in
// every format, against images whose records leave holes or come out of order, and
// against a chip read back with three flipped bytes and its padding.
#include "tests/stf_cases.h"

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// Replaces the first occurrence of `from` in `text` with `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace

std::vector<StfCase> diff_cases() {
  const std::string traffic = repository_file("examples", "TRAFFIC.STF");
  const std::pair<std::string, std::string> original{"TRAFFIC.STF", traffic};
  std::vector<StfCase> cases;

  // Rewrites that change nothing: two lines with the same value swapped where they
  // overlap, and an X line split in two.
  const std::string swapped = edited(edited(traffic, "00011X 00110000", "0001X1 0011000x"),
                                     "0001X1 00110000", "00011X 00110000");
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
  for (const char* image :
       {"SMALL.HEX", "SMALL.bin", "SMALL.ihx", "SMALL.s19", "SMALL.mem", "SMALL.mif"}) {
    const std::pair<std::string, std::string> file{image, repository_file("tests/expected", image)};
    cases.push_back({std::string("OwnImage_") + (image + 6),
                     {small, file},
                     {"diff", "SMALL.STF", image},
                     "",
                     0,
                     "0 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
  }

  // Records out of order with a hole at 0x04-0x07, which holds the fill value: the erased
  // FF by default (four differences), or --fill 00 (the table's own bytes).
  const struct {
    const char* name;
    std::string image;
  } holes[] = {{"GAP.ihx",
                ":0400000000000000FC\n:04000C0002020202E8\n:0400080001010101F0\n"
                ":00000001FF\n"},
               {"GAP.s19", "S10B00080101010102020202E0\nS107000000000000F8\nS9030000FC\n"},
               {"GAP.mem", "@00\n00 00 00 00\n@0C\n02 02 02 02\n@08\n01 01 01 01\n"}};
  for (const auto& hole : holes) {
    const std::pair<std::string, std::string> file{hole.name, hole.image};
    const std::string format = hole.name + 4;
    cases.push_back({"HoleHoldsTheFill_" + format,
                     {small, file},
                     {"diff", "SMALL.STF", hole.name},
                     "",
                     1,
                     "0x04-0x07 01XX: 0x00 (default) | 0xFF\n"
                     "4 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
    cases.push_back({"HoleHoldsTheFillNamed_" + format,
                     {small, file},
                     {"diff", "SMALL.STF", hole.name, "--fill", "00"},
                     "",
                     0,
                     "0 of 16 addresses differ\n",
                     "",
                     kept({small, file})});
  }

  // $readmemh text of a 32-address chip, its upper half first: each @ is a whole hex
  // address (@1C is 28, @10 is 16). One byte differs, at 0x1B.
  const std::string wider = "Wider\r\nRun\r\n 5 00000000\r\nX1XXX 00000001\r\nX11XX 00000010\r\n";
  const std::string words =
      "// read back, upper half first\n@1C\n02 02 02 02\n@18\n01 01 01 00\n"
      "@10\n00 00 00 00 00 00 00 00\n@0\n00 00 00 00 00 00 00 00 01 01 01 01 02 02 02 02\n";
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
  chip[2] = '\x80';
  chip[9] = '\x00';
  chip[15] = '\xff';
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
  cases.push_back({"ChipOnStandardInput", {small}, {"diff", "SMALL.STF", "-"}, chip, 1,
                   "0x0002 0010: 0x00 (default) | 0x80\n"
                   "0x0009 1001: 0x01 (line 4) | 0x00\n"
                   "0x000F 1111: 0x02 (line 5) | 0xFF\n"
                   "note: <stdin> has 32752 more bytes (0x0010-0x7FFF), all 0xFF\n"
                   "3 of 16 addresses differ\n",
                   "", kept({small})});
  std::string programmed = kStfSmallBin + std::string(32768 - 16, '\xff');
  programmed[20000] = '\x00';
  cases.push_back({"ExtraBytesNotErased",
                   {small, {"CHIP.BIN", programmed}},
                   {"diff", "SMALL.STF", "CHIP.BIN", "--b-format", "bin"},
                   "",
                   1,
                   "CHIP.BIN has 32752 more bytes (0x0010-0x7FFF); 1 of them are not 0xFF\n"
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

  // Trouble.
  cases.push_back({"MissingSide",
                   {small},
                   {"diff", "SMALL.STF", "NONE.BIN"},
                   "",
                   2,
                   "",
                   "stf diff: NONE.BIN: No such file or directory\n",
                   kept({small})});
  cases.push_back({"EmptyPath",
                   {small},
                   {"diff", "SMALL.STF", ""},
                   "",
                   2,
                   "",
                   "B: an empty name names no file\nRun with --help for more information.\n",
                   kept({small})});
  cases.push_back({"BothSidesStandardInput",
                   {small},
                   {"diff", "-", "-"},
                   "",
                   2,
                   "",
                   "diff: only one side can be standard input\nRun with --help for more information.\n",
                   kept({small})});
  cases.push_back({"MalformedIntelHex",
                   {small, {"BAD.IHX", ":10000000ZZ\n"}},
                   {"diff", "SMALL.STF", "BAD.IHX"},
                   "",
                   2,
                   "",
                   "stf diff: BAD.IHX: 1: hexadecimal digit expected\n",
                   kept({small, {"BAD.IHX", ":10000000ZZ\n"}})});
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
  return cases;
}

}  // namespace stf::testing
