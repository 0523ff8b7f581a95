// The cases of stf decompile --fields, as data: the traffic lights' image by declared
// fields, from a file and from standard input; an active-low field on two address lines;
// declarations holding what they may not, and the reader's own errors, at their columns;
// declared address lines against the image's size; a set data line in no field.
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// Declarations of the traffic lights' fields, with a title, comments and a clock.
const char kLights[] =
    "stf 2\n"
    "title Traffic lights\n"
    "in  state A5-A3     # the state register\n"
    "in  timer A2\n"
    "in  car   A1\n"
    "in  walk  A0\n"
    "out next  D7-D5\n"
    "out lamps D4-D0\n"
    "clock state <- next\n"
    "\n";

// TRAFFIC.HEX by those fields: the plain table's twelve lines as rows.
std::string lights_table(const std::string& name, const std::string& fields) {
  // The declarations come back as written, comments and clock included, with the generated notes
  // placed after "stf 2". A field that a row leaves out is 0, not the default's value: state=0
  // alone means next=0, and state=1 timer writes next=2 although the default has it too. The
  // counts add up to the image: 20 for the default and 44 for the rows make 64 bytes. Lines end in
  // a bare newline, unlike those of a plain table.
  return "stf 2\n"
         "# Made by stf decompile from " +
         name + " by the fields of " + fields +
         "\n"
         "# 64 bytes, sum 0x13D8, CRC-32 0x3097E4AD\n"
         "title Traffic lights\n"
         "in  state A5-A3     # the state register\n"
         "in  timer A2\n"
         "in  car   A1\n"
         "in  walk  A0\n"
         "out next  D7-D5\n"
         "out lamps D4-D0\n"
         "clock state <- next\n"
         "\n"
         "default next=2                               # the default: 20 addresses\n"
         "state=0                 : lamps=0x10         # decides 5 addresses\n"
         "state=0 timer !car walk : next=1 lamps=0x10  # decides 1 address\n"
         "state=0 timer car       : next=1 lamps=0x10  # decides 2 addresses\n"
         "state=1 !timer          : next=1 lamps=0x08  # decides 4 addresses\n"
         "state=1 timer           : next=2 lamps=0x08  # decides 4 addresses\n"
         "state=2 timer           : next=3             # decides 4 addresses\n"
         "state=3 !timer          : next=3 lamps=0x05  # decides 4 addresses\n"
         "state=3 timer           : next=4 lamps=0x05  # decides 4 addresses\n"
         "state=4 !timer          : next=4 lamps=0x02  # decides 4 addresses\n"
         "state=4 timer           : next=5 lamps=0x02  # decides 4 addresses\n"
         "state=5 !timer          : next=5             # decides 4 addresses\n"
         "state=5 timer           : next=0             # decides 4 addresses\n";
}

// The cases of --fields: tables in the language by declared fields, and what is refused.
}  // namespace

// Appends to the caller's list, so the cases follow those already in it. Two failures are told
// apart throughout: status 1 when the declarations themselves hold errors, each shown at its
// column, and status 2 when the call, the image and the declarations do not go together. Where a
// case is refused, its last field lists only the input files, so a table written in spite of the
// refusal would show.
void add_decompile_fields_cases(std::vector<StfCase>& cases) {
  // The image is read from the repository, and the expected rows, sum and CRC above are those of
  // its 64 bytes. It has to change together with that text.
  const std::pair<std::string, std::string> traffic{"TRAFFIC.HEX",
                                                    repository_file("examples", "TRAFFIC.HEX")};
  const std::pair<std::string, std::string> lights{"lights.stf", kLights};
  // With "-o -" the table takes standard output, so the -v line goes to standard error and cannot
  // mix with it. N = 6 comes from the highest declared address line, A5, and the 12 rows do not
  // include the default.
  cases.push_back({"FieldsToStandardOutput",
                   {traffic, lights},
                   {"decompile", "TRAFFIC.HEX", "--fields", "lights.stf", "-o", "-", "-v"},
                   "",
                   0,
                   lights_table("TRAFFIC.HEX", "lights.stf"),
                   "TRAFFIC.HEX: N = 6, 12 rows written to <stdout>\n",
                   kept({traffic, lights})});
  // The declarations from standard input, the image from a pipe's copy alike.
  cases.push_back({"FieldsFromStandardInput",
                   {traffic},
                   {"decompile", "TRAFFIC.HEX", "--fields", "-", "-o", "T.stf"},
                   kLights,
                   0,
                   "",
                   "",
                   kept({traffic, {"T.stf", lights_table("TRAFFIC.HEX", "<stdin>")}})});
  // Standard input can be read to its end just once, so the second reader would find nothing. The
  // pair is refused whatever the input holds.
  cases.push_back({"FieldsBothFromStandardInput",
                   {lights},
                   {"decompile", "-", "--fields", "-"},
                   kLights,
                   2,
                   "",
                   "stf decompile: standard input is read once: the image and --fields cannot "
                   "both be '-'\n",
                   kept({lights})});
  // The -o name is spelled with "./" so that comparing the two names as text would not find them
  // equal. The declarations must be recognised as the same file and kept, even though -o may
  // replace other files.
  cases.push_back({"FieldsNeverReplaced",
                   {traffic, lights},
                   {"decompile", "TRAFFIC.HEX", "--fields", "lights.stf", "-o", "./lights.stf"},
                   "",
                   2,
                   "",
                   "stf decompile: the table ./lights.stf would replace the declarations "
                   "lights.stf\n",
                   kept({traffic, lights})});

  // An active-low field by its logical value; fewer than four address lines; the derived
  // name.
  const std::pair<std::string, std::string> two{"TWO.bin", std::string("\x01\x00\x01\x01", 4)};
  // !x makes D0 active low: a 0 on the line means that x is on. Only D0 is declared, which is
  // enough because D7 to D1 are 0 in all four bytes of the image.
  const std::pair<std::string, std::string> dark{"dark.stf", "stf 2\nin a A1-A0\nout !x D0\n"};
  // Only address 1 holds 0x00, so the row there reads a=1 : x, and the default word 0x01 reads
  // x=0. Because of that zero byte the image is built with its length of 4; without it the string
  // would end after one byte. Four bytes are accepted here, although a plain table starts at 16.
  cases.push_back({"FieldsActiveLowOnTwoLines",
                   {two, dark},
                   {"decompile", "TWO.bin", "--fields", "dark.stf"},
                   "",
                   0,
                   "",
                   "",
                   kept({two,
                         dark,
                         {"TWO.stf",
                          "stf 2\n"
                          "# Made by stf decompile from TWO.bin by the fields of dark.stf\n"
                          "# 4 bytes, sum 0x0003, CRC-32 0xF7E4B9AE\n"
                          "in a A1-A0\n"
                          "out !x D0\n"
                          "\n"
                          "default x=0  # the default: 3 addresses\n"
                          "a=1 : x      # decides 1 address\n"}})});

  // What the declarations may not hold, each at its column, and the reader's own errors.
  const std::pair<std::string, std::string> rows{
      "rows.stf",
      "stf 2\nin  state A5-A3\nin  inputs A2-A0\nout next D7-D5\ndefault next=2\n"
      "out lamps D4-D0\n  state=0 : next=1\nunused state=7\ninclude \"more.stf\"\n"};
  // Of its two lines only the row is refused; the let is a declaration and passes.
  const std::pair<std::string, std::string> more{"more.stf", "let K = 1\n* : next=1\n"};
  // All errors are reported in one run, in the order the lines are read. The refused include is
  // still followed, so the row inside more.stf is found as well, under a line telling where it was
  // included. It is counted with the others under rows.stf: four there and one in more.stf make 5.
  // T.stf is not written.
  cases.push_back(
      {"FieldsWithRowsAndDefault",
       {traffic, rows, more},
       {"decompile", "TRAFFIC.HEX", "--fields", "rows.stf", "-o", "T.stf"},
       "",
       1,
       "",
       "rows.stf:5:1: error: 'default' is refused: decompile chooses the default word\n"
       "    default next=2\n"
       "    ^\n"
       "rows.stf:7:3: error: a row is refused: --fields takes declarations ('in', 'out', 'let', "
       "'clock', 'title'), and decompile writes the rows\n"
       "      state=0 : next=1\n"
       "      ^\n"
       "rows.stf:8:1: error: 'unused' is refused: decompile chooses the addresses that hold the "
       "default\n"
       "    unused state=7\n"
       "    ^\n"
       "rows.stf:9:1: error: 'include' is refused: the declarations are copied into the table "
       "made, where the included file's path would lead elsewhere\n"
       "    include \"more.stf\"\n"
       "    ^\n"
       "in file included from rows.stf:9\n"
       "more.stf:2:1: error: a row is refused: --fields takes declarations ('in', 'out', 'let', "
       "'clock', 'title'), and decompile writes the rows\n"
       "    * : next=1\n"
       "    ^\n"
       "rows.stf: 5 errors, nothing written\n",
       kept({traffic, rows, more})});
  const std::pair<std::string, std::string> overlap{
      "overlap.stf", "stf 2\nin  state A5-A3\nin  timer A3\nout next D7-D5\n"};
  // A3 is already the lowest line of state, A5-A3. The caret stands at the lines of the second
  // field, column 11, and the note at the name of the first. The note is not counted, so the total
  // is 1 error.
  cases.push_back({"FieldsOverlapping",
                   {traffic, overlap},
                   {"decompile", "TRAFFIC.HEX", "--fields", "overlap.stf", "-o", "T.stf"},
                   "",
                   1,
                   "",
                   "overlap.stf:3:11: error: 'timer' overlaps 'state' (A3)\n"
                   "    in  timer A3\n"
                   "              ^\n"
                   "overlap.stf:2:5: note: 'state' is declared here\n"
                   "    in  state A5-A3\n"
                   "        ^\n"
                   "overlap.stf: 1 error, nothing written\n",
                   kept({traffic, overlap})});
  const std::pair<std::string, std::string> plain{"SMALL.STF", kStfSmall};
  // Refused as a whole with status 2 and without a column: a file that does not begin with "stf 2"
  // has no declarations in which an error could be pointed at.
  cases.push_back({"FieldsOfAPlainTable",
                   {traffic, plain},
                   {"decompile", "TRAFFIC.HEX", "--fields", "SMALL.STF", "-o", "T.stf"},
                   "",
                   2,
                   "",
                   "stf decompile: SMALL.STF is a plain table: --fields reads the declarations "
                   "of a table in the language (its first line 'stf 2')\n",
                   kept({traffic, plain})});

  // The address lines declared against the image's size.
  const std::pair<std::string, std::string> small{"SMALL.bin", kStfSmallBin};
  // The declared lines fix the size: A5-A0 needs 2^6 = 64 bytes and the image has 16. The missing
  // 48 are not made up, since the rows would then state values that the image does not hold.
  cases.push_back({"FieldsWiderThanTheImage",
                   {small, lights},
                   {"decompile", "SMALL.bin", "--fields", "lights.stf", "-o", "T.stf"},
                   "",
                   2,
                   "",
                   "stf decompile: SMALL.bin holds 16 bytes, fewer than the 64 of the fields of "
                   "lights.stf (A5-A0, N = 6)\n",
                   kept({small, lights})});
  const std::pair<std::string, std::string> chip{"CHIP.bin", std::string(128, '\0')};
  cases.push_back({"FieldsNarrowerThanTheImage",
                   {chip, lights},
                   {"decompile", "CHIP.bin", "--fields", "lights.stf", "-o", "T.stf"},
                   "",
                   2,
                   "",
                   "stf decompile: CHIP.bin holds 128 bytes, more than the 64 of the fields of "
                   "lights.stf (A5-A0, N = 6): declare the lines above, or --lines 6 takes the "
                   "first 64 when the rest all hold one value\n",
                   kept({chip, lights})});
  // Seven lines would suit the 128 bytes, but the fields stop at A5. Neither number is preferred
  // over the other: the call is refused.
  cases.push_back(
      {"FieldsWithLinesThatDisagree",
       {chip, lights},
       {"decompile", "CHIP.bin", "--fields", "lights.stf", "--lines", "7", "-o", "T.stf"},
       "",
       2,
       "",
       "stf decompile: --lines 7 disagrees with the fields of lights.stf, which take "
       "A5-A0, N = 6\n",
       kept({chip, lights})});
  cases.push_back({"FieldsOnALargerChip",
                   {chip, lights},
                   {"decompile", "CHIP.bin", "--fields", "lights.stf", "--lines", "6", "-o", "-"},
                   "",
                   0,
                   "stf 2\n"
                   "# Made by stf decompile from CHIP.bin by the fields of lights.stf\n"
                   "# 64 bytes, sum 0x0000, CRC-32 0x758D6336\n" +
                       std::string(kLights + 6) + "default next=0  # the default: 64 addresses\n",
                   "",
                   kept({chip, lights})});

  // A data line in no out field that the image sets.
  const std::pair<std::string, std::string> low{"low.stf", "stf 2\nin a A5-A0\nout low D3-D0\n"};
  // With only D3-D0 declared, the 0x10 at address 0 could not be written as a row, and the table
  // would no longer give the image back. The message names a single line and the address where it
  // is set, though D7 to D5 are set elsewhere in the image. Undeclared lines that stay 0
  // throughout are no obstacle, as the image of four bytes above shows.
  cases.push_back({"FieldsLeaveASetLineOut",
                   {traffic, low},
                   {"decompile", "TRAFFIC.HEX", "--fields", "low.stf", "-o", "T.stf"},
                   "",
                   2,
                   "",
                   "stf decompile: TRAFFIC.HEX sets D4, which is in no out field of low.stf: "
                   "0x00 holds 0x10 (declare a field for it, so that the table can give it)\n",
                   kept({traffic, low})});
}

}  // namespace stf::testing
