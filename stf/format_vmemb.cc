/*
 * Writes each byte as eight binary digits, highest bit first, and leaves reading and recognition
 * to the word reader shared with hex text.
 */
#include "stf/format_vmemb.h"

#include "stf/format_hex.h"

namespace stf {

Done write_vmemb(std::span<const std::uint8_t> bytes, std::string_view title, const Placement&,
                 TextSink& out) {
  if (bytes.size() > kLargestBinaryWords)
    return trouble("an image of " + std::to_string(bytes.size()) +
                   " bytes is too large for binary words (at most 4M); take vmem");
  out.put("// ");
  out.put(title);
  out.put("\n@0\n");
  // Eight digits and a separator, with no terminating zero, hence the explicit length below.
  char word[9];
  for (std::size_t at = 0; at < bytes.size() && !out.failed(); ++at) {
    for (int bit = 7; bit >= 0; --bit)
      word[7 - bit] = static_cast<char>('0' + ((bytes[at] >> bit) & 1));
    // Ten bytes give line ends after bytes 7 and 9.
    word[8] = at % 8 == 7 || at + 1 == bytes.size() ? '\n' : ' ';
    out.put(std::string_view(word, sizeof word));
  }
  return {};
}

Result<ReadImage> read_vmemb(const ImageFile& file, Strictness strictness) {
  return read_words(file, strictness, WordDigits::kBinary);
}

bool looks_like_vmemb(const FileHead& head) {
  return looks_like_words(head, WordDigits::kBinary, 8);
}

}  // namespace stf
