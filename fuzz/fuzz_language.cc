// Any bytes as a table in the language (the `stf 2` line put in front when they lack
// it): never a crash or a hang, one outcome (an image exactly when there are no errors),
// every diagnostic inside the file it names, the shortcut and the fast road of rows and
// the general one reading it alike, a sound table's tests run to an end, and its plain
// form, read the plain way, giving the same image.
#include "fuzz/fuzz_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "stf/table_loader.h"
#include "stf/test_runner.h"
#include "table/language_image.h"
#include "table/language_layout.h"
#include "table/language_lower.h"
#include "table/language_parser.h"
#include "tests/language_pools.h"

namespace {

using namespace stf;

struct TemporaryFile {
  std::string path;
  TemporaryFile() {
    char name[] = "/tmp/stf-fuzz-language-XXXXXX";
    ::close(::mkstemp(name));
    path = name;
  }
  ~TemporaryFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TemporaryFile plain_file;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!is_language_line(text.substr(0, text.find('\n')))) text = "stf 2\n" + text;
  LanguageTable table = parse_language(plain_file.path + ".stf", "T.stf", text);
  const std::string general = stf::testing::pools_text(
      parse_language(plain_file.path + ".stf", "T.stf", text, RowRoads::kGeneralOnly));
  if (stf::testing::pools_text(table) != general)
    fail("the roads of rows and the general road alone read the table differently");
  if (stf::testing::pools_text(parse_language(plain_file.path + ".stf", "T.stf", text,
                                              RowRoads::kFastAndGeneral)) != general)
    fail("the fast road and the general road read the table differently");
  WordImage image;
  const bool made = make_language_image(table, image);
  std::int64_t errors = 0;
  for (const LanguageDiagnostic& d : table.diagnostics) {
    errors += !d.note;
    if (d.place.source < 0 || static_cast<std::size_t>(d.place.source) >= table.sources.size())
      fail("a diagnostic names no file");
    const Source& source = table.sources[static_cast<std::size_t>(d.place.source)];
    if (d.place.line < 1 || static_cast<std::size_t>(d.place.line) > source.starts.size() + 1)
      fail("a diagnostic's line is outside its file");
    if (d.place.column < 0 ||
        static_cast<std::size_t>(d.place.column) > source.line_text(d.place.line).size() + 1)
      fail("a diagnostic's column is outside its line");
  }
  if (errors != table.errors) fail("errors counted and told disagree");
  if (made != (table.errors == 0)) fail("outcome and errors disagree");
  // A sound table's tests run to an end, within a bound of steps.
  if (made) {
    TestBench bench{table, nullptr, &image, "T.stf", [](std::int64_t) { return std::string("a row"); }};
    std::int64_t steps_left = 10'000;
    for (const TableTest& test : table.tests) (void)run_test(bench, test, steps_left);
  }
  if (!made || image.address_lines < kMinAddressLines) return 0;
  std::string why;
  const std::vector<LoweredTable> plains = lower_language(table, image, why);
  const std::vector<ByteImage> chips = layout_images(table, image.words);
  for (std::size_t c = 0; c < plains.size(); ++c) {
    const std::string& plain = plains[c].text;
    if (std::FILE* out = std::fopen(plain_file.path.c_str(), "wb")) {
      std::fwrite(plain.data(), 1, plain.size(), out);
      std::fclose(out);
    }
    LoadedTable lowered;
    Report report;
    if (load_table(plain_file.path, lowered, report) != LoadStatus::kSound)
      fail("the plain form does not read");
    for (std::size_t a = 0; a < chips[c].bytes.size(); ++a)
      if (lowered.image->values[a] != chips[c].bytes[a]) fail("the plain form gives another image");
  }
  return 0;
}
