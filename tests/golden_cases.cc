/*
 * Supplies whole console runs as data, each with its starting files, typed bytes, expected output
 * and files left behind. On its first call golden_cases() has build() assemble them from shared
 * output fragments and state tables; the expected images come from memory contents set out by hand
 * and turned into text by hex_image(), or from a fixture. A marker byte left in the expected
 * output is resolved afterwards by for_channel(). That first call has to come after this file's
 * string constants are initialised, because build() copies them.
 */
#include "tests/golden_cases.h"

#include "tests/fixtures.h"

namespace stf::testing {
namespace {

#define NAME_PROMPT "\r\nEnter the eight character file name (without .STF extension): "
// Has the value of kAfterTyping, but as a string literal, so that it can be joined to its
// neighbours at compile time.
#define AFTER_TYPING "\x01"
#define END_OF_INPUT_REPORT "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"
#define REPLACE_PROMPT "\r\n\r\nOutput file already exists.  Replace it? (y or n) "

const std::string kTable8 =
    "Sequencer for the test bench\r\n"
    "Second title line\r\n"
    " 8 00000000\r\n"
    "0000XXXX 01011010\r\n"
    "1XXXXXXX 11111111\r\n"
    "00000001 00000001\r\n";

// Follows the lines of kTable8 in order, later ones winning: 0000XXXX sets addresses 0 to 15,
// 1XXXXXXX sets 128 to 255, and 00000001 then turns the 0x5A at address 1 into 0x01. Addresses
// matched by no line keep the default 00.
std::vector<std::uint8_t> memory8() {
  std::vector<std::uint8_t> memory(256, 0x00);
  for (int a = 0; a < 16; ++a) memory[a] = 0x5A;
  for (int a = 128; a < 256; ++a) memory[a] = 0xFF;
  memory[1] = 0x01;
  return memory;
}

std::string header8() {
  return NAME_PROMPT AFTER_TYPING "\r\nProcessing: " + title65("Sequencer for the test bench") +
         "\r\n            " + title65("Second title line") +
         "\r\n\r\nDefault output = 00 hex.\r\n\r\n   8 address bits used."
         "\r\n   3 state table lines processed.";
}

// The whole run in small: N = 4, two lines.
const std::string kSmallTable = "Small\r\nRun\r\n" + kSmallLines;
// Ends without a line break, so a case can go on with the count of values or with the replace
// prompt, which both bring their own.
const std::string kSmallHeader = NAME_PROMPT AFTER_TYPING "\r\nProcessing: " + title65("Small") +
                                 "\r\n            " + title65("Run") +
                                 "\r\n\r\nDefault output = 00 hex.\r\n\r\n   4 address bits used."
                                 "\r\n   2 state table lines processed.";

// Cases for both channels need the marker after typed lines, while cases for a pipe alone can
// spell the blank out. ReplaceAnsweredYes starts from 5000 old bytes against 51 in the new image,
// so leftovers of the old file would show.
std::vector<GoldenCase> build() {
  const std::string image8 = hex_image(memory8());
  // clang-format off
  return {
      {"MissingInput", {}, "TEST\n", Channels::kBoth,
       NAME_PROMPT AFTER_TYPING "\r\nCan't open input (.STF) file - aborting." CLOSING, "", 0,
       {{"TEST.HEX", std::nullopt}}},
      {"EndOfInputAtNamePromptPipe", {}, "", Channels::kPipe, NAME_PROMPT "\r\n",
       END_OF_INPUT_REPORT, 1, {}},
      {"EndOfInputAtNamePromptTerminal", {}, "\x04", Channels::kTerminal, NAME_PROMPT "\r\n",
       END_OF_INPUT_REPORT, 1, {}},
      {"CtrlZAtNamePrompt", {{"TEST.STF", kSmallTable}}, "\x1a\n", Channels::kBoth,
       NAME_PROMPT "\r\n", END_OF_INPUT_REPORT, 1, {{"TEST.HEX", std::nullopt}}},
      {"SuccessfulRun", {{"TEST.STF", kTable8}}, "TEST\n", Channels::kBoth,
       header8() + "\r\n 256 hex values written.\r\n\r\nProgram completed without error." CLOSING,
       "", 0, {{"TEST.HEX", image8}, {"TEST.STF", kTable8}}},
      {"WholeRunInSmall", {{"TEST.STF", kSmallTable}}, "TEST\n", Channels::kBoth,
       kSmallHeader + "\r\n  16 hex values written.\r\n\r\nProgram completed without error." CLOSING,
       "", 0, {{"TEST.HEX", kSmallImage}}},
      {"ReplaceAnsweredYes", {{"TEST.STF", kSmallTable}, {"TEST.HEX", std::string(5000, 'o')}},
       "TEST\ny\n", Channels::kBoth,
       kSmallHeader + REPLACE_PROMPT AFTER_TYPING
           "\r\n  16 hex values written.\r\n\r\nProgram completed without error." CLOSING,
       "", 0, {{"TEST.HEX", kSmallImage}}},
      {"ReplaceAnsweredNo", {{"TEST.STF", kSmallTable}, {"TEST.HEX", "old\r\n"}}, "TEST\nn\n",
       Channels::kBoth,
       kSmallHeader + REPLACE_PROMPT AFTER_TYPING
           "\r\n\r\nOutput (.HEX) file exists - aborting." CLOSING,
       "", 0, {{"TEST.HEX", "old\r\n"}}},
      {"FourteenAddressLines", {{"BIG.STF", kTable14}}, "BIG\n", Channels::kPipe,
       NAME_PROMPT " \r\nProcessing: " + title65("Largest memory") + "\r\n            " +
           title65("All fourteen address lines") +
           "\r\n\r\nDefault output = 12 hex.\r\n\r\n  14 address bits used."
           "\r\n   4 state table lines processed.\r\n16384 hex values written."
           "\r\n\r\nProgram completed without error." CLOSING,
       "", 0, {{"BIG.HEX", hex_image(memory14())}}},
      {"TitlesMissing", {{"TEST.STF", "Only one title\r\n"}}, "TEST\n", Channels::kPipe,
       NAME_PROMPT " \r\nProcessing: " + title65("Only one title") + "\r\n",
       "\r\nrun-time error F6501: READ(TEST    .STF)\r\n- end of file encountered\r\n", 1,
       {{"TEST.HEX", std::nullopt}}},
      {"EmptyTable", {{"TEST.STF", ""}}, "TEST\n", Channels::kPipe, NAME_PROMPT "\r\n",
       "\r\nrun-time error F6501: READ(TEST    .STF)\r\n- end of file encountered\r\n", 1,
       {{"TEST.HEX", std::nullopt}}},
  };
  // clang-format on
}

}  // namespace

const std::string kTable14 =
    "Largest memory\r\n"
    "All fourteen address lines\r\n"
    "14 00010010\r\n"
    "1XXXXXXXXXXXXX 10000000\r\n"
    "XXXXXXXXXXXXX1 00000001\r\n"
    "00000000000000 11111111\r\n"
    "11111111111111 01111110\r\n";

// The assignments keep the order of the table's lines, as they overlap: address 16383 gets 0x80,
// then 0x01 for being odd, and ends as 0x7E. Reordering them would give another image.
std::vector<std::uint8_t> memory14() {
  std::vector<std::uint8_t> memory(16384, 0x12);
  for (int a = 8192; a < 16384; ++a) memory[a] = 0x80;
  for (int a = 1; a < 16384; a += 2) memory[a] = 0x01;
  memory[0] = 0xFF;
  memory[16383] = 0x7E;
  return memory;
}

const std::vector<GoldenCase>& golden_cases() {
  // Built once and kept until the program ends, so references to the cases stay valid.
  static const std::vector<GoldenCase> cases = build();
  return cases;
}

std::string title65(const std::string& title) {
  std::string text = title.substr(0, 65);
  text.resize(65, ' ');
  return text;
}

// Sixteen bytes go on a line, and one more line break closes the file, so 16 bytes give 51
// characters. Only a full row gets its own line break; empty memory gives the closing one alone.
std::string hex_image(const std::vector<std::uint8_t>& memory) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t a = 0; a < memory.size(); ++a) {
    text += kDigits[memory[a] >> 4];
    text += kDigits[memory[a] & 15];
    text += a % 16 == 15 ? "\r\n" : " ";
  }
  return text + "\r\n";
}

std::string for_channel(const std::string& expected, bool terminal) {
  std::string text;
  for (char c : expected) {
    if (c == kAfterTyping) {
      // On a terminal the marker vanishes without a replacement.
      if (!terminal) text += ' ';
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace stf::testing
