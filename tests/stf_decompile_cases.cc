// The cases of stf decompile, as data: the small table's image in every format read, from
// a file and from standard input, back as its table; the names it will not replace; images
// with holes, of no table's size, padded as a larger chip; and what is not an image.
#include "tests/stf_cases.h"

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// The table made of the small table's image, titled with the image's name: the two lines
// written by hand come back, each with the count of the addresses it decides.
std::string small_table(const std::string& name) {
  return "Made by stf decompile from " + name +
         "\r\n"
         "16 bytes, sum 0x000C, CRC-32 0x05EFA521\r\n"
         " 4 00000000   the default: 8 addresses\r\n"
         "10XX 00000001   decides 4 addresses\r\n"
         "11XX 00000010   decides 4 addresses\r\n";
}

// The small image on a chip of 32 KiB, erased past it, with `stray` at 0x4000 unless 0xFF.
std::string on_chip(char stray) {
  std::string chip = kStfSmallBin + std::string(32768 - 16, '\xFF');
  chip[0x4000] = stray;
  return chip;
}

}  // namespace

std::vector<StfCase> decompile_cases() {
  std::vector<StfCase> cases;
  const std::pair<std::string, std::string> bin{"SMALL.bin", kStfSmallBin};
  const std::pair<std::string, std::string> hex{"SMALL.HEX",
                                                repository_file("tests/expected", "SMALL.HEX")};

  // Every readable format, found from its bytes; the table goes to standard output.
  for (const char* image :
       {"SMALL.HEX", "SMALL.bin", "SMALL.ihx", "SMALL.s19", "SMALL.mem", "SMALL.mif"}) {
    const std::pair<std::string, std::string> file{image, repository_file("tests/expected", image)};
    cases.push_back({std::string("FromFormat_") + (image + 6),
                     {file},
                     {"decompile", image, "-o", "-"},
                     "",
                     0,
                     small_table(image),
                     "",
                     kept({file})});
  }
  cases.push_back({"BesideTheImage",
                   {bin},
                   {"decompile", "SMALL.bin", "-v"},
                   "",
                   0,
                   "SMALL.bin: N = 4, 2 state table lines written to SMALL.stf\n",
                   "",
                   {{"SMALL.bin", kStfSmallBin}, {"SMALL.stf", small_table("SMALL.bin")}}});
  cases.push_back({"StandardInputToStandardOutput",
                   {},
                   {"decompile", "-", "-v"},
                   repository_file("tests/expected", "SMALL.ihx"),
                   0,
                   small_table("<stdin>"),
                   "<stdin>: N = 4, 2 state table lines written to <stdout>\n",
                   {}});
  cases.push_back({"FormatNamed",
                   {{"SMALL.dat", repository_file("tests/expected", "SMALL.HEX")}},
                   {"decompile", "-f", "hex", "SMALL.dat"},
                   "",
                   0,
                   "",
                   "",
                   {{"SMALL.dat", repository_file("tests/expected", "SMALL.HEX")},
                    {"SMALL.stf", small_table("SMALL.dat")}}});
  cases.push_back({"FormatNamedWrongly",
                   {hex},
                   {"decompile", "-f", "ihex", "SMALL.HEX"},
                   "",
                   2,
                   "",
                   "SMALL.HEX:1: '00 00 00 00 00 00 00 00 ...' is not an Intel HEX record\n",
                   kept({hex})});

  // A derived name is never replaced, as it may be the table the image came from; -o
  // replaces any file but the image itself.
  const std::pair<std::string, std::string> old_table{"SMALL.STF", "old"};
  cases.push_back({"DerivedNameKept",
                   {hex, old_table},
                   {"decompile", "SMALL.HEX"},
                   "",
                   2,
                   "",
                   "stf decompile: SMALL.STF exists already; -o SMALL.STF replaces it\n",
                   kept({hex, old_table})});
  cases.push_back({"NamedTableReplaced",
                   {hex, old_table},
                   {"decompile", "SMALL.HEX", "-o", "SMALL.STF"},
                   "",
                   0,
                   "",
                   "",
                   kept({hex, {"SMALL.STF", small_table("SMALL.HEX")}})});
  cases.push_back({"NeverTheImageItself",
                   {bin},
                   {"decompile", "SMALL.bin", "-o", "./SMALL.bin"},
                   "",
                   2,
                   "",
                   "stf decompile: the table ./SMALL.bin would replace the image itself\n",
                   kept({bin})});

  // Records that leave 0x04-0x07 out: refused, or filled with --fill.
  const std::pair<std::string, std::string> gap{
      "GAP.ihx", ":0400000000000000FC\n:04000C0002020202E8\n:0400080001010101F0\n:00000001FF\n"};
  cases.push_back({"HoleRefused",
                   {gap},
                   {"decompile", "GAP.ihx"},
                   "",
                   2,
                   "",
                   "stf decompile: GAP.ihx leaves 4 addresses out (01XX); --fill BYTE gives them "
                   "a value\n",
                   kept({gap})});
  cases.push_back({"HoleFilled",
                   {gap},
                   {"decompile", "GAP.ihx", "--fill", "00"},
                   "",
                   0,
                   "",
                   "",
                   kept({gap, {"GAP.stf", small_table("GAP.ihx")}})});

  // Sizes: N follows a table's size, or --lines when the rest is one chip's padding.
  const std::pair<std::string, std::string> odd{"ODD.bin", std::string(100, '\0')};
  cases.push_back({"NoTableSize",
                   {odd},
                   {"decompile", "ODD.bin"},
                   "",
                   2,
                   "",
                   "stf decompile: ODD.bin holds 100 bytes, not the 2^N (16 to 16384) of a table; "
                   "--lines N takes the first 2^N when the rest all hold one value\n",
                   kept({odd})});
  const std::pair<std::string, std::string> chip{"CHIP.BIN", on_chip('\xFF')};
  cases.push_back({"PaddedChipWithLines",
                   {chip},
                   {"decompile", "CHIP.BIN", "--lines", "4"},
                   "",
                   0,
                   "",
                   "",
                   kept({chip, {"CHIP.STF", small_table("CHIP.BIN")}})});
  const std::pair<std::string, std::string> stray{"CHIP.BIN", on_chip('\x12')};
  cases.push_back({"StrayBytePastTheLines",
                   {stray},
                   {"decompile", "CHIP.BIN", "--lines", "4"},
                   "",
                   2,
                   "",
                   "stf decompile: CHIP.BIN: the bytes past the first 16 (--lines 4) do not all "
                   "hold one value: 0x0010 holds 0xFF, 0x4000 holds 0x12\n",
                   kept({stray})});
  cases.push_back({"FewerBytesThanLines",
                   {bin},
                   {"decompile", "SMALL.bin", "--lines", "5"},
                   "",
                   2,
                   "",
                   "stf decompile: SMALL.bin holds 16 bytes, fewer than the 32 of --lines 5\n",
                   kept({bin})});

  // One value over the whole image still makes a table, which needs a line.
  const std::pair<std::string, std::string> erased{"ERASED.bin", std::string(64, '\xFF')};
  cases.push_back({"OneValue",
                   {erased},
                   {"decompile", "ERASED.bin", "-o", "-"},
                   "",
                   0,
                   "Made by stf decompile from ERASED.bin\r\n"
                   "64 bytes, sum 0x3FC0, CRC-32 0x0F6187BA\r\n"
                   " 6 11111111   the default: 0 addresses\r\n"
                   "XXXXXX 11111111   decides 64 addresses\r\n",
                   "",
                   kept({erased})});

  // What is no image.
  const std::pair<std::string, std::string> table{"SMALL.STF", kStfSmall};
  cases.push_back({"TableIsNoImage",
                   {table},
                   {"decompile", "SMALL.STF", "-o", "OUT.STF"},
                   "",
                   2,
                   "",
                   "stf decompile: SMALL.STF is a state table, not an image; -f names the "
                   "image's format\n",
                   kept({table})});
  // The image is looked for first, whatever has the table's name.
  const std::pair<std::string, std::string> old_nope{"NOPE.stf", "old"};
  cases.push_back({"NoSuchImage",
                   {old_nope},
                   {"decompile", "NOPE.bin"},
                   "",
                   2,
                   "",
                   "stf decompile: NOPE.bin: No such file or directory\n",
                   kept({old_nope})});
  add_decompile_fields_cases(cases);
  return cases;
}

}  // namespace stf::testing
