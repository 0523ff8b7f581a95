// The cases of words wider than a byte, as data: each layout built, lowered, explained
// and compared, the chips one at a time or all at once, and what is refused and why.
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// Sixteen control lines of a tiny sequencer, in two chips.
const std::string kChips =
    "stf 2\n"
    "title Wide\n"
    "in  mode  A3\n"
    "in  op    A2-A1\n"
    "in  step  A0\n"
    "out halt  D15\n"
    "out alu   D14-D12\n"
    "out !en   D7-D0\n"
    "layout chips HI=D15-D8 LO=D7-D0\n"
    "op=1       : alu=op en=0x0F\n"
    "op=3 step  : halt\n";
// The same word, with A3 choosing the low or the high byte.
const std::string kLanes =
    "stf 2\n"
    "title Wide\n"
    "in  op    A2-A1\n"
    "in  step  A0\n"
    "out halt  D15\n"
    "out alu   D14-D12\n"
    "out !en   D7-D0\n"
    "layout lanes A3 D7-D0 D15-D8\n"
    "op=1       : alu=op en=0x0F\n"
    "op=3 step  : halt\n";
// The same word, two bytes per address, the low one first.
const std::string kWords =
    "stf 2\n"
    "title Wide\n"
    "in  mode  A3\n"
    "in  op    A2-A1\n"
    "in  step  A0\n"
    "out halt  D15\n"
    "out alu   D14-D12\n"
    "out !en   D7-D0\n"
    "layout words little\n"
    "op=1       : alu=op en=0x0F\n"
    "op=3 step  : halt\n";
// A word of four bytes, each its own chip, listed from the top byte down.
const std::string kFourChips =
    "stf 2\n"
    "in  a  A3-A0\n"
    "out w  D31-D0\n"
    "layout chips B3=D31-D24 B2=D23-D16 B1=D15-D8 B0=D7-D0\n"
    "a=1 : w=0x12345678\n"
    "a=2 : w=0x9ABCDEF0\n";

}  // namespace

// Each case gives, in order, its name, the files present at the start, the arguments, standard
// input, the exit status, standard output, standard error and the files expected afterwards,
// inputs included. Status 0 is success, 1 is a diff that found differences, and 2 is a refused
// command, which explains itself on standard error.
std::vector<StfCase> wide_cases() {
  std::vector<StfCase> cases;
  // Three words recur in most cases below. The default is 0x00FF, because !en is active low and
  // en=0 is stored as FF. The op=1 row at addresses 2 and 3 gives 0x10F0: alu takes op's value 1,
  // and en=0x0F is inverted to F0. The op=3 step row at address 7 gives 0x80FF. No row tests mode,
  // so addresses 8 to 15 repeat 0 to 7. HI takes the upper byte of each word and LO the lower, and
  // each chip's name goes before the extension.
  cases.push_back({"BuildWritesEachChip",
                   {{"W.stf", kChips}},
                   {"build", "W.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"W.HI.hex",
                     "00 00 10 10 00 00 00 80 00 00 10 10 00 00 00 80\r\n"
                     "\r\n"},
                    {"W.LO.hex",
                     "FF FF F0 F0 FF FF FF FF FF FF F0 F0 FF FF FF FF\r\n"
                     "\r\n"},
                    {"W.stf", kChips}}});
  // The digits of 0x12345678 differ in every byte, so a swapped chip would show: at address 1, B0
  // must hold 78 and B3 must hold 12. Addresses that no row sets stay 0, as w is not active low.
  cases.push_back({"BuildFourChipsEachItsByte",
                   {{"F.stf", kFourChips}},
                   {"build", "F.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"F.B0.hex",
                     "00 78 F0 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                     "\r\n"},
                    {"F.B1.hex",
                     "00 56 DE 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                     "\r\n"},
                    {"F.B2.hex",
                     "00 34 BC 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                     "\r\n"},
                    {"F.B3.hex",
                     "00 12 9A 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                     "\r\n"},
                    {"F.stf", kFourChips}}});
  // With one chip chosen, -o is the exact file name and no chip name is put into it. No file
  // appears for HI. The 16 values are the addresses of N = 4 inputs.
  cases.push_back({"BuildOneChipToOut",
                   {{"W.stf", kChips}},
                   {"build", "W.stf", "--chip", "LO", "-o", "lo.hex", "-v"},
                   "",
                   0,
                   "W.stf: N = 4, 2 rows, 16 values written to lo.hex\n",
                   "",
                   {{"W.stf", kChips},
                    {"lo.hex",
                     "FF FF F0 F0 FF FF FF FF FF FF F0 F0 FF FF FF FF\r\n"
                     "\r\n"}}});
  // Without -o the name still carries the chip, here with the extension of the bin format. The sum
  // is four bytes of 0x10 and two of 0x80: 0x40 + 0x100 = 0x140.
  cases.push_back({"BuildOneChipNamed",
                   {{"W.stf", kChips}},
                   {"build", "W.stf", "--chip", "HI", "-f", "bin", "--checksum"},
                   "",
                   0,
                   "W.HI.bin: 16 bytes, sum 0x0140, CRC-32 0xD6D5C795\n",
                   "",
                   {{"W.HI.bin", std::string("\x00"
                                             "\x00"
                                             "\x10"
                                             "\x10"
                                             "\x00"
                                             "\x00"
                                             "\x00"
                                             "\x80"
                                             "\x00"
                                             "\x00"
                                             "\x10"
                                             "\x10"
                                             "\x00"
                                             "\x00"
                                             "\x00"
                                             "\x80"
                                             "",
                                             16)},
                    {"W.stf", kChips}}});
  // Two images cannot share one stream, so the build is refused before anything is written.
  cases.push_back({"BuildChipsToStandardOutput",
                   {{"W.stf", kChips}},
                   {"build", "W.stf", "-o", "-"},
                   "",
                   2,
                   "",
                   "stf build: the table makes 2 images (its chips): give --chip NAME to write one "
                   "to standard output\n",
                   {{"W.stf", kChips}}});
  // The message lists the chips in the order the layout declares them, so the user can pick a
  // valid name.
  cases.push_back({"BuildNoSuchChip",
                   {{"W.stf", kChips}},
                   {"build", "W.stf", "--chip", "MID"},
                   "",
                   2,
                   "",
                   "stf build: W.stf has no chip 'MID' (its chips: HI, LO)\n",
                   {{"W.stf", kChips}}});
  // Lanes also split the word into bytes, but they place them all in a single image, so there is
  // no chip to choose.
  cases.push_back({"BuildChipOfOneImage",
                   {{"L.stf", kLanes}},
                   {"build", "L.stf", "--chip", "HI"},
                   "",
                   2,
                   "",
                   "stf build: L.stf makes one image (its layout is not chips): --chip is for a "
                   "table whose layout is chips\n",
                   {{"L.stf", kLanes}}});
  // A3 picks the lane, so addresses 0 to 7 hold the low bytes and 8 to 15 the high bytes of the
  // same eight words. Address 2 holds F0 and address 10 holds 10, the two halves of 0x10F0.
  cases.push_back({"BuildLanes",
                   {{"L.stf", kLanes}},
                   {"build", "L.stf", "-o", "-"},
                   "",
                   0,
                   "FF FF F0 F0 FF FF FF FF 00 00 10 10 00 00 00 80\r\n"
                   "\r\n",
                   "",
                   {{"L.stf", kLanes}}});
  // Sixteen words of two bytes make 32 bytes, and --size counts bytes, not words. Little order
  // puts FF before 00 for the default word 0x00FF. The 16 bytes from 32 up to 48 are filled with
  // FF.
  cases.push_back({"BuildWordsCountBytes",
                   {{"K.stf", kWords}},
                   {"build", "K.stf", "-o", "-", "--size", "48"},
                   "",
                   0,
                   "FF 00 FF 00 F0 10 F0 10 FF 00 FF 00 FF 00 FF 80\r\n"
                   "FF 00 FF 00 F0 10 F0 10 FF 00 FF 00 FF 00 FF 80\r\n"
                   "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\r\n"
                   "\r\n",
                   "",
                   {{"K.stf", kWords}}});
  // 16 would be enough for the sixteen addresses if it counted words. It is compared with the 32
  // bytes they take, so it is refused and no image is left behind.
  cases.push_back({"BuildWordsSizeTooSmall",
                   {{"K.stf", kWords}},
                   {"build", "K.stf", "--size", "16"},
                   "",
                   2,
                   "",
                   "stf build: --size 16 is smaller than the table's 32 bytes\n",
                   {{"K.stf", kWords}}});
  cases.push_back({"LowerEachChip",
                   {{"W.stf", kChips}},
                   {"lower", "W.stf", "-o", "P.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"P.HI.stf",
                     "Wide\r\n"
                     "\r\n"
                     " 4 00000000\r\n"
                     "X01X 00010000   line 10\r\n"
                     "X111 10000000   line 11\r\n"},
                    {"P.LO.stf",
                     "Wide\r\n"
                     "\r\n"
                     " 4 11111111\r\n"
                     "X01X 11110000   line 10\r\n"
                     "X111 11111111   line 11\r\n"},
                    {"W.stf", kChips}}});
  // A plain table has one default byte, but the lanes need two: 00 for the high lane and FF for
  // the low. The heading takes 00, so the low lane's FF must be written out as rows. 000X, 010X
  // and 0110 cover addresses 0, 1, 4, 5 and 6, those that the rows for 2, 3 and 7 leave open. Each
  // source row likewise becomes two, one per value of A3.
  cases.push_back({"LowerLanes",
                   {{"L.stf", kLanes}},
                   {"lower", "L.stf"},
                   "",
                   0,
                   "Wide\r\n"
                   "\r\n"
                   " 4 00000000\r\n"
                   "101X 00010000   line 9\r\n"
                   "001X 11110000   line 9\r\n"
                   "1111 10000000   line 10\r\n"
                   "0111 11111111   line 10\r\n"
                   "000X 11111111   default\r\n"
                   "010X 11111111   default\r\n"
                   "0110 11111111   default\r\n",
                   "",
                   {{"L.stf", kLanes}}});
  // Chips can be lowered to one table each and lanes to a single table, but here an address yields
  // two bytes at once, so the command is refused instead of dropping one.
  cases.push_back({"LowerWordsRefused",
                   {{"K.stf", kWords}},
                   {"lower", "K.stf"},
                   "",
                   2,
                   "",
                   "stf lower: K.stf has no plain form: its words layout puts 2 bytes at each "
                   "address, and a plain table gives one\n",
                   {{"K.stf", kWords}}});
  cases.push_back({"ExplainChips",
                   {{"W.stf", kChips}},
                   {"explain", "W.stf", "3", "15"},
                   "",
                   0,
                   "address 3 = 0x3 = 0011: word 0x10F0 = 0001000011110000\n"
                   "  mode=0 op=1 step=1 -> alu=1 en=15\n"
                   "  chips: HI 0x10 (D15-D8), LO 0xF0 (D7-D0)\n"
                   "  decided by line 10: op=1       : alu=op en=0x0F\n"
                   "  over the default word\n"
                   "\n"
                   "address 15 = 0xF = 1111: word 0x80FF = 1000000011111111\n"
                   "  mode=1 op=3 step=1 -> halt alu=0 en=0\n"
                   "  chips: HI 0x80 (D15-D8), LO 0xFF (D7-D0)\n"
                   "  decided by line 11: op=3 step  : halt\n"
                   "  over the default word\n",
                   "",
                   {{"W.stf", kChips}}});
  cases.push_back({"ExplainLanes",
                   {{"L.stf", kLanes}},
                   {"explain", "L.stf", "10"},
                   "",
                   0,
                   "address 10 = 0xA = 1010: word 0x10F0 = 0001000011110000\n"
                   "  A3=1 op=1 step=0 -> alu=1 en=15\n"
                   "  lane 1 holds D15-D8: 0x10\n"
                   "  decided by line 9: op=1       : alu=op en=0x0F\n"
                   "  over the default word\n",
                   "",
                   {{"L.stf", kLanes}}});
  // The argument is a word address, not a byte offset: word 7 lies at bytes 14 and 15, twice its
  // number. Little order puts the low byte FF at 0x0E and 80 at 0x0F.
  cases.push_back({"ExplainWords",
                   {{"K.stf", kWords}},
                   {"explain", "K.stf", "7"},
                   "",
                   0,
                   "address 7 = 0x7 = 0111: word 0x80FF = 1000000011111111\n"
                   "  mode=0 op=3 step=1 -> halt alu=0 en=0\n"
                   "  bytes 0x0E-0x0F: 0xFF 0x80 (little)\n"
                   "  decided by line 11: op=3 step  : halt\n"
                   "  over the default word\n",
                   "",
                   {{"K.stf", kWords}}});
  // The table is refused even against itself, because a comparison needs one image on each side.
  cases.push_back(
      {"DiffNeedsAChip",
       {{"W.stf", kChips}},
       {"diff", "W.stf", "W.stf"},
       "",
       2,
       "",
       "stf diff: W.stf makes an image per chip (HI, LO): give --chip NAME to compare one\n",
       {{"W.stf", kChips}}});
  // Comparing HI with LO's file makes each address differ. Fields are named from the differing
  // bits, placed at HI's position in the word: 0x10 against 0xF0 differs in D15 to D13, hence halt
  // and alu. 0x80 against 0xFF agrees in D15, so halt is not named, and D11-D8 belong to no field.
  // XX0X and X1X0 overlap at addresses 4 and 12, yet the total counts an address once: 8 + 4 + 2 +
  // 2 = 16.
  cases.push_back({"DiffOneChipNamesFields",
                   {{"W.stf", kChips},
                    {"W.LO.hex",
                     "FF FF F0 F0 FF FF FF FF FF FF F0 F0 FF FF FF FF\r\n"
                     "\r\n"},
                    {"W.HI.hex",
                     "00 00 10 10 00 00 00 80 00 00 10 10 00 00 00 80\r\n"
                     "\r\n"}},
                   {"diff", "--chip", "HI", "W.stf", "W.LO.hex"},
                   "",
                   1,
                   "XX0X: 0x00 (default) | 0xFF  halt, alu\n"
                   "X01X: 0x10 (line 10) | 0xF0  halt, alu\n"
                   "X1X0: 0x00 (default) | 0xFF  halt, alu\n"
                   "X111: 0x80 (line 11) | 0xFF  alu\n"
                   "16 of 16 addresses differ\n",
                   "",
                   {{"W.HI.hex",
                     "00 00 10 10 00 00 00 80 00 00 10 10 00 00 00 80\r\n"
                     "\r\n"},
                    {"W.LO.hex",
                     "FF FF F0 F0 FF FF FF FF FF FF F0 F0 FF FF FF FF\r\n"
                     "\r\n"},
                    {"W.stf", kChips}}});
  // The file differs in its last byte alone. Address 15 is in lane 1, whose top bit is D15, so the
  // difference is named halt; reading the byte as D7-D0 would blame en. A single address is
  // printed in hex as well as binary, and the summary turns singular.
  cases.push_back(
      {"DiffLanesNamesFields",
       {{"L.stf", kLanes}, {"L.hex", "FF FF F0 F0 FF FF FF FF 00 00 10 10 00 00 00 00\r\n"}},
       {"diff", "L.stf", "L.hex"},
       "",
       1,
       "0x0F 1111: 0x80 (line 10) | 0x00  halt\n"
       "1 of 16 addresses differs\n",
       "",
       {{"L.hex", "FF FF F0 F0 FF FF FF FF 00 00 10 10 00 00 00 00\r\n"}, {"L.stf", kLanes}}});
  // From standard input, the one chip goes to standard output.
  cases.push_back({"BuildOneChipFromStandardInput",
                   {},
                   {"build", "-", "--chip", "HI"},
                   kChips,
                   0,
                   "00 00 10 10 00 00 00 80 00 00 10 10 00 00 00 80\r\n\r\n",
                   "",
                   {}});
  return cases;
}

}  // namespace stf::testing
