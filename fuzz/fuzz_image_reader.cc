// Any bytes read by one image reader (FUZZ_FORMAT, one target per format), strictly and
// leniently: never a crash, a hang or unbounded memory; an image, whose addresses and
// given bits agree, or a refusal that names the file and a line inside it; and a file read
// strictly is read alike leniently, without a warning.
#include "fuzz/fuzz_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "stf/image_format.h"

namespace {

using namespace stf;

struct TemporaryFile {
  std::string path;
  TemporaryFile() {
    char name[] = "/tmp/stf-fuzz-image-XXXXXX";
    ::close(::mkstemp(name));
    path = name;
  }
  ~TemporaryFile() { ::unlink(path.c_str()); }
};

// Whether a message starts "F:LINE: " with LINE inside the file, or "F: ".
bool names_a_line_inside(const std::string& message, std::size_t lines) {
  if (message.rfind("F: ", 0) == 0) return true;
  if (message.rfind("F:", 0) != 0) return false;
  std::size_t line = 0, at = 2;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < lines + 1)
    line = line * 10 + static_cast<std::size_t>(message[at++] - '0');
  return at > 2 && line >= 1 && line <= lines && message.compare(at, 2, ": ") == 0;
}

void check_image(const ReadImage& image) {
  if (image.present.size() != image.bytes.size()) fail("the given bits and the bytes disagree");
  if (image.bytes.size() > kLargestImage) fail("an image past the largest");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TemporaryFile file;
  if (std::FILE* out = std::fopen(file.path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  const FormatEntry& entry = format_entry(ImageFormat::FUZZ_FORMAT);
  const ImageFile image_file{file.path, "F"};
  const Result<ReadImage> strict = entry.read(image_file, Strictness::kStrict);
  const Result<ReadImage> lenient = entry.read(image_file, Strictness::kLenient);
  if (strict.ok()) {
    check_image(*strict);
    if (!strict->warnings.empty()) fail("a strict reading with warnings");
    if (!lenient.ok()) fail("read strictly but refused leniently");
    if (lenient->bytes != strict->bytes || lenient->present != strict->present)
      fail("strict and lenient readings disagree");
    if (!lenient->warnings.empty()) fail("a sound file with warnings");
  } else if (!names_a_line_inside(strict.failure().message, lines)) {
    fail("a refusal names no line inside the file");
  }
  if (lenient.ok()) {
    check_image(*lenient);
    if (lenient->warnings.size() > kWarningsKept + 1) fail("warnings past the bound");
    for (const std::string& warning : lenient->warnings)
      if (!names_a_line_inside(warning, lines) || warning.find(": warning: ") == std::string::npos)
        fail("a warning names no line inside the file");
  } else if (!names_a_line_inside(lenient.failure().message, lines)) {
    fail("a lenient refusal names no line inside the file");
  }
  return 0;
}
