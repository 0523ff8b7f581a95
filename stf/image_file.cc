#include "stf/image_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"

namespace stf {
namespace {

Result<Descriptor> opened(const ImageFile& file) {
  Descriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return trouble(file.name + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

FileHead head_of(std::string_view bytes) {
  std::string_view text = bytes;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  return {bytes, text, bytes.size() < kHeadSize ? HeadEnd::kWholeFile : HeadEnd::kCut};
}

Result<std::string> read_head(const ImageFile& file) {
  Result<Descriptor> fd = opened(file);
  if (!fd.ok()) return fd.failure();
  // One read, as a pipe or a terminal may give less than there is: a head is a guess.
  std::string head(kHeadSize, '\0');
  const long got = read_some(fd->get(), head.data(), head.size());
  if (got < 0) return trouble(file.name + ": " + std::strerror(errno));
  head.resize(static_cast<std::size_t>(got));
  return head;
}

Result<std::string> read_whole(const ImageFile& file) {
  Result<Descriptor> fd = opened(file);
  if (!fd.ok()) return fd.failure();
  std::string text;
  if (read_all(fd->get(), text, 4 * kLargestImage) != 0)
    return trouble(file.name + ": cannot be read");
  return text;
}

Failure too_large(const ImageFile& file) {
  return trouble(file.name + ": the image is larger than 16M");
}

}  // namespace stf
