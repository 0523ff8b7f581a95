#include "stf/format_vmemb.h"

#include "stf/format_hex.h"

namespace stf {

Result<std::string> write_vmemb(const std::vector<std::uint8_t>& bytes, std::string_view title,
                                const Placement&) {
  if (bytes.size() > kLargestBinaryWords)
    return trouble("an image of " + std::to_string(bytes.size()) +
                   " bytes is too large for binary words (at most 4M); take vmem");
  std::string text = "// " + std::string(title) + "\n@0\n";
  text.reserve(text.size() + bytes.size() * 9);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 7; bit >= 0; --bit) text += static_cast<char>('0' + ((bytes[at] >> bit) & 1));
    text += at % 8 == 7 || at + 1 == bytes.size() ? '\n' : ' ';
  }
  return text;
}

Result<ReadImage> read_vmemb(const ImageFile& file, Strictness strictness) {
  return read_words(file, strictness, WordDigits::kBinary);
}

bool looks_like_vmemb(const FileHead& head) {
  return looks_like_words(head, WordDigits::kBinary, 8);
}

}  // namespace stf
