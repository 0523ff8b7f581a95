// Writes the benchmark tables in the language, each from a fixed seed: LANGRANGE.stf,
// 10,000 rows of ranges over two fields, and LANGEXPR.stf, 16,384 rows, one an address,
// each working its word out of the address. Both stay under 512 KiB, as they always have.
// Usage: make_language_tables DIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr long kMostBytes = 512L << 10;

void write(const std::string& path, const std::string& text) {
  if (static_cast<long>(text.size()) > kMostBytes) {
    std::fprintf(stderr, "%s: %zu bytes, past 512 KiB\n", path.c_str(), text.size());
    std::exit(1);
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out)) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Rows of two ranges, later rows overriding earlier ones where they overlap.
std::string ranges() {
  std::mt19937_64 random(20261223);
  std::string text =
      "stf 2\ntitle Benchmark: 10,000 rows of ranges\nin h A13-A10\nin m A9-A5\nin l A4-A0\n"
      "out o D7-D0\n";
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int row = 0; row < 10000; ++row) {
    const unsigned h = below(16), l = below(32);
    text += "h=" + std::to_string(h) + ".." + std::to_string(h + below(16 - h)) +
            " l=" + std::to_string(l) + ".." + std::to_string(l + below(32 - l)) +
            ":o=" + std::to_string(below(256)) + "\n";
  }
  return text;
}

// A row per address, its word an expression of the address (six kinds in turn).
std::string expressions() {
  static const char* const kWords[] = {"a%251", "a&255", "a/65", "a>>6", "a%7*9", "a%9*7"};
  std::string text = "stf 2\ntitle Benchmark: 16,384 expression rows\nin a A13-A0\nout o D7-D0\n";
  for (int row = 0; row < 16384; ++row)
    text += "a=" + std::to_string(row) + ":o=" + kWords[row % 6] + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_language_tables DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  write(dir + "/LANGRANGE.stf", ranges());
  write(dir + "/LANGEXPR.stf", expressions());
  return 0;
}
