// Any bytes as a state table file, its sound state table lines read forward into the
// batch and read again from the end: both give every address the same value and the
// same deciding line, and the bytes read again hold exactly the lines counted.
#include <sys/mman.h>
#include <unistd.h>
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "table/image_table.h"
#include "table/lines_from_end.h"
#include "table/state_line.h"

namespace {

using namespace stf;

std::unique_ptr<ImageTable> ready_image(int n, std::uint8_t default_value) {
  auto image = std::make_unique<ImageTable>();
  expect_lines(*image, 64);
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, default_value);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("lines", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    fail("the file could not be made");
  auto input = std::make_unique<TextFile>();
  if (::lseek(fd, 0, SEEK_SET) != 0) fail("the file could not be read from its start");
  adopt_for_reading(*input, ::dup(fd), "fuzz");
  std::string_view record;
  bool readable = true;
  for (int line = 1; line <= 3 && readable; ++line) readable = read_record(*input, record) == kOk;
  ParameterLine parameters;
  if (!readable || cut_parameter_line(record, parameters).problem != LineProblem::kNone) {
    (void)close(*input);
    return 0;
  }
  const int n = parameters.address_line_count;
  const std::uint64_t start = read_offset(*input);
  std::uint64_t end = start;
  auto forward = ready_image(n, parameters.default_value);
  StateLine line;
  std::int64_t count = 0;
  while (read_state_line(*input, n, line).check.problem == LineProblem::kNone) {
    apply_line(*forward, line);
    ++count;
    end = read_offset(*input);
  }
  (void)close(*input);
  resolve_image(*forward);

  auto again = ready_image(n, parameters.default_value);
  if (!apply_lines_from_end(*again, fd, start, end, count))
    fail("the sound lines read forward are refused read again");
  for (std::int32_t a = 0; a <= forward->last_address; ++a) {
    if (again->values[a] != forward->values[a]) fail("a value differs read again");
    if (again->deciders[a] != forward->deciders[a]) fail("a deciding line differs read again");
  }
  // One line more than there are is seen wherever the walk reads to the start.
  bool every_address = true;
  for (std::int32_t a = 0; a <= forward->last_address; ++a)
    every_address = every_address && forward->deciders[a] != kDefaultDecider;
  if (!every_address && apply_lines_from_end(*ready_image(n, 0), fd, start, end, count + 1))
    fail("more lines than the bytes hold are taken");
  return 0;
}
