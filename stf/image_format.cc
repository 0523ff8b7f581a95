#include "stf/image_format.h"

#include "stf/format_bin.h"
#include "stf/format_hex.h"
#include "stf/format_ihex.h"
#include "stf/format_logisim.h"
#include "stf/format_mif.h"
#include "stf/format_srec.h"
#include "stf/format_vmem.h"

namespace stf {
namespace {

// The hex image and `$readmemh` text are both hex words to a reader, so vmem is read, and
// found, as hex.
constexpr FormatEntry kFormats[] = {
    {ImageFormat::kHex, "hex", ".hex", ExtensionCase::kFollowsTable,
     "the hex image, byte for byte what stf2hex writes", Recognition::kByLook, looks_like_hex_words,
     write_hex, read_hex_words},
    {ImageFormat::kBin, "bin", ".bin", ExtensionCase::kAsWritten,
     "raw binary: the bytes themselves, address 0 first", Recognition::kOtherwise, nullptr,
     write_bin, read_bin},
    {ImageFormat::kIhex, "ihex", ".ihx", ExtensionCase::kAsWritten,
     "Intel HEX: data and end records only, up to 64 KiB", Recognition::kMarked, looks_like_ihex,
     write_ihex, read_ihex},
    {ImageFormat::kSrec, "srec", ".s19", ExtensionCase::kAsWritten, "Motorola S19 S-records",
     Recognition::kMarked, looks_like_srec, write_srec, read_srec},
    {ImageFormat::kVmem, "vmem", ".mem", ExtensionCase::kAsWritten, "$readmemh text starting @0",
     Recognition::kNever, nullptr, write_vmem, read_hex_words},
    {ImageFormat::kMif, "mif", ".mif", ExtensionCase::kAsWritten,
     "memory initialization file for FPGA tools", Recognition::kMarked, looks_like_mif, write_mif,
     read_mif},
    {ImageFormat::kLogisim, "logisim", ".logisim", ExtensionCase::kAsWritten,
     "v2.0 raw, for Logisim and Digital ROMs", Recognition::kNever, nullptr, write_logisim,
     nullptr},
};

}  // namespace

std::span<const FormatEntry> image_formats() { return kFormats; }

const FormatEntry& format_entry(ImageFormat format) {
  for (const FormatEntry& entry : kFormats)
    if (entry.format == format) return entry;
  return kFormats[0];  // every format has its row
}

std::optional<ImageFormat> format_named(std::string_view name) {
  for (const FormatEntry& entry : kFormats)
    if (entry.name == name) return entry.format;
  return std::nullopt;
}

std::vector<std::string> format_names(Formats which) {
  std::vector<std::string> names;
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

std::string format_extension(ImageFormat format, LetterCase letter_case) {
  const FormatEntry& entry = format_entry(format);
  std::string extension(entry.extension);
  if (entry.extension_case == ExtensionCase::kFollowsTable && letter_case == LetterCase::kUpper)
    for (char& c : extension)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

ImageFormat recognised_format(const FileHead& head) {
  for (const Recognition kind : {Recognition::kMarked, Recognition::kByLook})
    for (const FormatEntry& entry : kFormats)
      if (entry.recognition == kind && entry.read && entry.looks_like(head)) return entry.format;
  for (const FormatEntry& entry : kFormats)
    if (entry.recognition == Recognition::kOtherwise) return entry.format;
  return ImageFormat::kBin;  // not reached: the table has its kOtherwise row
}

Result<std::string> render_image(ImageFormat format, const std::vector<std::uint8_t>& bytes,
                                 std::string_view title) {
  return format_entry(format).write(bytes, title);
}

}  // namespace stf
