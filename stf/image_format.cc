/*
 * Answers questions about image formats from one constant table and passes reading and writing on
 * to the functions its rows point to. A format is found by name, by file extension or by a file's
 * first bytes; the last goes from the surest kind of test to the weakest, and takes what is not
 * text for raw bytes. Writing looks up the row's writer and hands it a text sink, which leads
 * either to a string in memory or to a file.
 */
#include "stf/image_format.h"

#include <algorithm>
#include <cstring>

#include "stf/format_bin.h"
#include "stf/format_coe.h"
#include "stf/format_hex.h"
#include "stf/format_ihex.h"
#include "stf/format_logisim.h"
#include "stf/format_mif.h"
#include "stf/format_srec.h"
#include "stf/format_vmem.h"
#include "stf/format_vmemb.h"
#include "stf/output_file.h"

namespace stf {
namespace {

// The hex image and `$readmemh` text are both hex words to a reader, so vmem is read, and
// found, as hex.
constexpr unsigned kRecordOptions = kOffsetOption | kRecordLengthOption;

// The order of the rows matters: lookups go from the top and take the first match, and lists of
// names follow it. Each row fills FormatEntry by position, so a field added in the middle shifts
// the values of every row. hex and vmem share read_hex_words; as vmem is kNever, such text is
// recognised as hex, and vmem is reached by its name or extension.
constexpr FormatEntry kFormats[] = {
    {ImageFormat::kHex, "hex", ".hex", ".hex", ExtensionCase::kFollowsTable,
     "the hex image, byte for byte what stf2hex writes", Recognition::kByLook, looks_like_hex_words,
     kNoOptions, write_hex, read_hex_words},
    {ImageFormat::kBin, "bin", ".bin", ".bin .rom", ExtensionCase::kAsWritten,
     "raw binary: the bytes themselves, address 0 first", Recognition::kOtherwise, nullptr,
     kNoOptions, write_bin, read_bin},
    {ImageFormat::kIhex, "ihex", ".ihx", ".ihx .ihex", ExtensionCase::kAsWritten,
     "Intel HEX: data and end records, type 04 records past 64 KiB", Recognition::kMarked,
     looks_like_ihex, kRecordOptions, write_ihex, read_ihex},
    {ImageFormat::kSrec, "srec", ".s19", ".s19 .s28 .s37 .srec .mot", ExtensionCase::kAsWritten,
     "Motorola S-records: S19, S28 or S37 by the last address", Recognition::kMarked,
     looks_like_srec, kRecordOptions | kSrecTypeOption, write_srec, read_srec},
    {ImageFormat::kVmem, "vmem", ".mem", ".mem .vmem", ExtensionCase::kAsWritten,
     "$readmemh text starting @0", Recognition::kNever, nullptr, kNoOptions, write_vmem,
     read_hex_words},
    {ImageFormat::kVmemb, "vmemb", ".memb", ".memb", ExtensionCase::kAsWritten,
     "$readmemb text starting @0: binary words of eight digits", Recognition::kByCloserLook,
     looks_like_vmemb, kNoOptions, write_vmemb, read_vmemb},
    {ImageFormat::kMif, "mif", ".mif", ".mif", ExtensionCase::kAsWritten,
     "memory initialization file for FPGA tools", Recognition::kMarked, looks_like_mif, kNoOptions,
     write_mif, read_mif},
    {ImageFormat::kCoe, "coe", ".coe", ".coe", ExtensionCase::kAsWritten,
     "COE file for FPGA memory generators, radix 16", Recognition::kMarked, looks_like_coe,
     kNoOptions, write_coe, read_coe},
    {ImageFormat::kLogisim, "logisim", ".logisim", ".logisim", ExtensionCase::kAsWritten,
     "v2.0 raw, for Logisim and Digital ROMs; runs as COUNT*VALUE", Recognition::kMarked,
     looks_like_logisim, kNoOptions, write_logisim, read_logisim},
};

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Text: printable characters, blanks and line ends, and whole UTF-8 sequences (one a cut
// head ends in aside); never a NUL or another control character.
bool is_text(const FileHead& head) {
  const std::string_view bytes = head.bytes;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80) {
      // NUL is tested apart because strchr also finds the string's terminating NUL and would let
      // it through. Ctrl-Z is on the list, as text files may end with it.
      if ((c < 0x20 && (c == 0 || !std::strchr("\t\n\r\f\x1a", c))) || c == 0x7F) return false;
      ++at;
      continue;
    }
    // The lead byte gives the sequence's length: 0xE2 gives 3, 0xC3 gives 2. Bytes 0x80 to 0xC1
    // cannot start a sequence and give 0.
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || c > 0xF4) return false;
    for (std::size_t i = 1; i < length; ++i) {
      // Bytes missing at the end are fine when the head was cut in the middle of a character, but
      // not when the file really ends there.
      if (at + i >= bytes.size()) return head.end == HeadEnd::kCut;
      // Every later byte of a sequence must have 10 as its top two bits.
      if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

}  // namespace

std::span<const FormatEntry> image_formats() { return kFormats; }

// The reference is into the constant table, so it stays good for the whole run.
const FormatEntry& format_entry(ImageFormat format) {
  for (const FormatEntry& entry : kFormats)
    if (entry.format == format) return entry;
  return kFormats[0];  // every format has its row
}

// The match is exact and minds the case: "hex" is found, "HEX" is not.
std::optional<ImageFormat> format_named(std::string_view name) {
  for (const FormatEntry& entry : kFormats)
    if (entry.name == name) return entry.format;
  return std::nullopt;
}

std::vector<std::string> format_names(Formats which) {
  std::vector<std::string> names;
  // A row with a null reader is left out when only readable formats are asked for.
  for (const FormatEntry& entry : kFormats)
    if (which == Formats::kAll || entry.read) names.emplace_back(entry.name);
  return names;
}

std::string readable_format_list() {
  std::string list;
  for (const std::string& name : format_names(Formats::kReadable))
    list += (list.empty() ? "" : ", ") + name;
  return list;
}

// For kHex an upper-case table gives ".HEX" and a lower-case one ".hex"; kBin gives ".bin" either
// way, as its row says kAsWritten.
std::string format_extension(ImageFormat format, LetterCase letter_case) {
  const FormatEntry& entry = format_entry(format);
  std::string extension(entry.extension);
  if (entry.extension_case == ExtensionCase::kFollowsTable && letter_case == LetterCase::kUpper)
    for (char& c : extension)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

// An empty head passes is_text, so it is excluded by its own test and goes to the kOtherwise row,
// bin.
std::optional<ImageFormat> recognised_format(const FileHead& head) {
  // Every format but the one of any file is text; text that is none of them is not taken
  // for bytes.
  if (is_text(head) && !head.bytes.empty()) {
    // The whole table is gone through once for each kind, so the kind outweighs a row's place. The
    // hex row stands first, yet words made of 0 and 1 are also valid hex words, so vmemb must have
    // its turn before hex does.
    for (const Recognition kind :
         {Recognition::kMarked, Recognition::kByCloserLook, Recognition::kByLook})
      for (const FormatEntry& entry : kFormats)
        if (entry.recognition == kind && entry.read && entry.looks_like(head)) return entry.format;
    return std::nullopt;
  }
  for (const FormatEntry& entry : kFormats)
    if (entry.recognition == Recognition::kOtherwise) return entry.format;
  return std::nullopt;  // not reached: the table has its kOtherwise row
}

// Goes by the name alone and never opens the file. Rows without a reader are skipped, so the
// format found can be read.
std::optional<ImageFormat> format_by_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "a.d/rom" has no extension.
  if (dot == std::string_view::npos || file_name.find('/', dot) != std::string_view::npos)
    return std::nullopt;
  std::string extension(file_name.substr(dot));
  for (char& c : extension) c = lower(c);
  for (const FormatEntry& entry : kFormats) {
    if (!entry.read) continue;
    // Takes the list one extension at a time and compares whole items. For ".s28" in the srec row,
    // ".s19" differs, five characters are dropped with its space, and ".s28" then matches.
    for (std::string_view list = entry.read_from; !list.empty();) {
      const std::size_t space = std::min(list.find(' '), list.size());
      if (list.substr(0, space) == extension) return entry.format;
      // The last item has no space after it, so space + 1 would lie past the end, where
      // remove_prefix is undefined; the min empties the view and ends the loop.
      list.remove_prefix(std::min(space + 1, list.size()));
    }
  }
  return std::nullopt;
}

Result<std::string> render_image(ImageFormat format, std::span<const std::uint8_t> bytes,
                                 std::string_view title) {
  // The default Placement starts at address 0 with the format's usual record length and the
  // smallest S-record type that fits.
  return render_image(format, bytes, title, Placement{});
}

Result<std::string> render_image(ImageFormat format, std::span<const std::uint8_t> bytes,
                                 std::string_view title, const Placement& placement) {
  std::string text;
  TextSink out(appending_to(text));
  // The text is returned only when both the writer and the sink's finish succeed, so a failure
  // never comes with half a file.
  if (const Done made = format_entry(format).write(bytes, title, placement, out); !made.ok())
    return made.failure();
  if (const Done written = out.finish(); !written.ok()) return written.failure();
  return text;
}

Done write_image_file(const std::string& path, ImageFormat format,
                      std::span<const std::uint8_t> bytes, std::string_view title,
                      const Placement& placement) {
  // The row's writer runs inside replace_file_with on the sink it supplies, so the same writers
  // serve files and render_image alike; a writer's failure is handed back through the lambda.
  return replace_file_with(path, [&](TextSink& out) {
    return format_entry(format).write(bytes, title, placement, out);
  });
}

std::string formats_taking(unsigned options) {
  std::string list;
  for (const FormatEntry& entry : kFormats)
    if ((entry.write_options & options) == options)
      list += (list.empty() ? "" : ", ") + std::string(entry.name);
  return list;
}

}  // namespace stf
