// Any bytes as a state table file, through the real reading and image code. Every input
// must end in exactly one outcome, and on success every entry must be what the matching
// rule, read literally, gives.
#include <fcntl.h>
#include <unistd.h>
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "tests/literal_rule.h"

namespace {

using namespace stf;

// The literal rule: the last state table line whose conditions match, else the default;
// the value's eight columns, padded with blanks.
std::string expected_bits(const std::vector<std::string>& lines, int n, std::uint32_t address) {
  for (std::size_t i = lines.size(); i-- > 3;)
    if (literal_match(lines[i], n, address))
      return (lines[i] + std::string(24, ' ')).substr(n + 1, 8);
  return (lines[2] + std::string(11, ' ')).substr(3, 8);  // columns 4 to 11 of line 3
}

int value_of_bits(const std::string& bits) { return std::stoi(bits, nullptr, 2); }

struct Fixture {
  ConsoleState console;
  std::string path;
  std::unique_ptr<ImageTable> image = std::make_unique<ImageTable>();
  std::unique_ptr<TextFile> input = std::make_unique<TextFile>();

  Fixture() {
    console.output_fd = ::open("/dev/null", O_WRONLY);
    char name[] = "/tmp/stf2hex-fuzz-XXXXXX";
    int fd = ::mkstemp(name);
    ::close(fd);
    path = name;
  }
  ~Fixture() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (std::FILE* file = std::fopen(fixture.path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const std::vector<std::string> lines = lines_of(bytes);
  // A file that ends before its second line ends the program through the run-time
  // failure report, which would end this process too: that outcome is checked by the
  // end-to-end tests, not here.
  if (lines.size() < 2) return 0;

  TextFile& input = *fixture.input;
  if (open_for_reading(input, fixture.path, nullptr) != kOk) fail("open");
  RunState state;
  compile_table(fixture.console, state, input, *fixture.image);
  if (close(input) != kOk) fail("close");

  const int code = static_cast<int>(state.failure_code);
  if (state.failed != (code != 0)) fail("failed flag and failure code disagree");
  if (state.failed) {
    if (code != 2 && code != 3 && code != 4 && code != 5 && code != 6 && code != 10)
      fail("a failure reading cannot record");
    return 0;
  }
  if (!state.end_of_input) fail("success without reaching the end of the file");
  const int n = fixture.image->address_line_count;
  if (n < 4 || n > 14) fail("accepted address line count");
  if (state.line_number - 4 != static_cast<std::int64_t>(lines.size()) - 3)
    fail("state table line count");
  for (std::uint32_t a = 0; a < (1u << n); ++a) {
    if (fixture.image->values[a] != value_of_bits(expected_bits(lines, n, a)))
      fail("entry differs from the matching rule");
  }
  return 0;
}
