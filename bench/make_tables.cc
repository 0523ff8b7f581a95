// Writes the benchmark state tables, each from a fixed seed, with CR LF line ends.
// Usage: make_tables DIR   (writes DIR/TYPICAL8.STF, DIR/FULL14.STF, ...)
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

struct Scenario {
  const char* file;  // base name of the table
  int n;             // address lines
  long lines;        // state table lines
  int min_x, max_x;  // X positions per line (fixed-count scenarios)
  double x_chance;   // chance of X per position instead, when above 0
  bool listing;      // one fully specified line per address
};

constexpr Scenario kScenarios[] = {
    {"TYPICAL8", 8, 40, 0, 6, 0.0, false},       {"FULL14", 14, 16384, 0, 0, 0.0, true},
    {"RAND14", 14, 1000000, 0, 0, 0.5, false},   {"ALLX14", 14, 200000, 12, 14, 0.0, false},
    {"SPARSE14", 14, 1000000, 0, 2, 0.0, false},
};

void write_table(const std::string& dir, const Scenario& s) {
  std::string path = dir + "/" + s.file + ".STF";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::mt19937_64 random(20261222);
  std::fprintf(out, "Benchmark table %s\r\nGenerated with a fixed seed\r\n%2d 00000000\r\n", s.file,
               s.n);
  std::string line;
  for (long i = 0; i < s.lines; ++i) {
    line.assign(static_cast<std::size_t>(s.n), '0');
    if (s.listing) {
      for (int b = 0; b < s.n; ++b) line[s.n - 1 - b] = (i >> b) & 1 ? '1' : '0';
    } else {
      for (char& c : line) c = random() & 1 ? '1' : '0';
      if (s.x_chance > 0) {
        for (char& c : line)
          if (std::uniform_real_distribution<double>(0, 1)(random) < s.x_chance) c = 'X';
      } else {
        int xs = std::uniform_int_distribution<int>(s.min_x, s.max_x)(random);
        for (int placed = 0; placed < xs;) {
          char& c = line[random() % s.n];
          if (c != 'X') {
            c = 'X';
            ++placed;
          }
        }
      }
    }
    line += ' ';
    std::uint8_t value = static_cast<std::uint8_t>(random());
    for (int b = 7; b >= 0; --b) line += (value >> b) & 1 ? '1' : '0';
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tables DIR\n");
    return 2;
  }
  for (const Scenario& s : kScenarios) write_table(argv[1], s);
  return 0;
}
