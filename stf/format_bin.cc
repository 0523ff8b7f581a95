#include "stf/format_bin.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"

namespace stf {

Done write_bin(std::span<const std::uint8_t> bytes, std::string_view, const Placement&,
               TextSink& out) {
  // The bytes as they are, with no library between: nothing about them needs one.
  out.put(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return {};
}

Result<ReadImage> read_bin(const ImageFile& file, Strictness) {
  const Descriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return trouble(file.name + ": " + std::strerror(errno));
  // Read straight into the image, a block at a time: no second copy of a large chip.
  ReadImage image;
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  struct stat status {};
  if (::fstat(fd.get(), &status) == 0 && status.st_size > 0)
    image.bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), kLargestImage + 1) +
                        kBlock);
  for (;;) {
    const std::size_t had = image.bytes.size();
    if (had > kLargestImage) return trouble(file.name + ": the image is larger than 16M");
    image.bytes.resize(had + kBlock);
    const long got = read_some(fd.get(), reinterpret_cast<char*>(image.bytes.data() + had), kBlock);
    if (got < 0) return trouble(file.name + ": " + std::strerror(errno));
    image.bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  image.present.assign(image.bytes.size(), true);
  return image;
}

}  // namespace stf
