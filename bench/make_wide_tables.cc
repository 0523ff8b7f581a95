// Writes the benchmark tables in the language past 14 address lines, each from a fixed
// seed: FLOOR20.stf (every address the default: the floor, which is writing the image),
// RANGES20.stf (100,000 rows of ranges over A19-A0) and RANGES14.stf (as many rows over
// A13-A0).
// Usage: make_wide_tables DIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Rows of each table: what a large microcode or decoder table may hold.
constexpr int kRows = 100000;

void write(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out)) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Rows of a field of `high` lines over one of `low` lines: one value, then a range.
std::string ranges(int high, int low) {
  std::mt19937_64 random(20261223);
  std::string text = "stf 2\ntitle Benchmark: rows of ranges\nin hi A" +
                     std::to_string(high + low - 1) + "-A" + std::to_string(low) + "\nin lo A" +
                     std::to_string(low - 1) + "-A0\nout d D7-D0\n";
  for (int row = 0; row < kRows; ++row) {
    unsigned a = random() % (1u << low), b = random() % (1u << low);
    if (a > b) std::swap(a, b);
    text += "hi=" + std::to_string(random() % (1u << high)) + " lo=" + std::to_string(a) + ".." +
            std::to_string(b) + " : d=" + std::to_string(random() % 256) + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_wide_tables DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  write(dir + "/FLOOR20.stf", "stf 2\ntitle Benchmark: the floor\nin a A19-A0\nout d D7-D0\n");
  write(dir + "/RANGES20.stf", ranges(8, 12));
  write(dir + "/RANGES14.stf", ranges(6, 8));
  return 0;
}
