// Any bytes as a table read the way `stf` reads it: never a crash, one outcome, and every
// diagnostic pointing inside the file, at a line it echoes as the file holds it.
#include "fuzz/fuzz_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stf/table_loader.h"
#include "table/language_table.h"

namespace {

using namespace stf;

struct TemporaryFile {
  std::string path;
  TemporaryFile() {
    char name[] = "/tmp/stf-fuzz-XXXXXX";
    ::close(::mkstemp(name));
    path = name;
  }
  ~TemporaryFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TemporaryFile file;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (std::FILE* out = std::fopen(file.path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const std::vector<std::string> lines = lines_of(bytes);
  // A table in the language has its own target and its own rules for lines.
  if (!lines.empty() && is_language_line(lines[0])) return 0;
  LoadedTable table;
  Report report;
  report.error_limit = 1000000;
  const LoadStatus status = load_table(file.path, table, report);
  if (status == LoadStatus::kUnreadable) fail("a regular file was unreadable");
  if ((status == LoadStatus::kSound) != (report.errors == 0)) fail("outcome and errors disagree");
  std::int64_t errors_shown = 0;
  for (const Diagnostic& d : report.shown) errors_shown += d.severity == Severity::kError;
  if (report.errors != errors_shown + report.errors_not_shown)
    fail("errors counted and shown disagree");
  for (const Diagnostic& d : report.shown) {
    if (d.line < 1 || d.line > static_cast<std::int64_t>(lines.size()) + 1)
      fail("a diagnostic's line is outside the file");
    const std::size_t length =
        d.line <= static_cast<std::int64_t>(lines.size()) ? lines[d.line - 1].size() : 0;
    if (d.column < 0 || static_cast<std::size_t>(d.column) > length + 1)
      fail("a diagnostic's column is outside its line");
    if (d.has_source && d.source != lines[d.line - 1].substr(0, d.source.size()))
      fail("the echoed line is not the file's");
  }
  if (status == LoadStatus::kSound &&
      table.state_lines != static_cast<std::int64_t>(lines.size()) - 3)
    fail("state table line count");
  return 0;
}
