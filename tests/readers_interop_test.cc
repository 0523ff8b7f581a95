// The readers against the tools a designer already has: images that srec_cat and objcopy
// write are read as the bytes they were made from, and hex words are read as a Verilog
// simulator's $readmemh reads them, left-out addresses and all. A tool that is not
// installed skips its part.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/image_format.h"
#include "stf/side_format.h"

namespace stf {
namespace {

bool have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ReadersAndTools : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "stf-tools-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf '" + directory_ + "'").c_str()); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  // Runs a shell command in the directory; its standard output.
  std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(("cd '" + directory_ + "' && " + command).c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
      EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
  }
  std::string directory_;
};

TEST_F(ReadersAndTools, ImagesTheyWriteReadAsTheirBytes) {
  std::vector<std::uint8_t> bytes(5000);
  std::uint32_t state = 99;
  for (std::uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  std::ofstream(path("IMG.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const struct {
    const char* tool;
    const char* command;
    const char* written;
    ImageFormat format;
  } cases[] = {
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.ihx -intel", "OUT.ihx", ImageFormat::kIhex},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.s19 -motorola", "OUT.s19", ImageFormat::kSrec},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.s37 -motorola -address-length=4", "OUT.s37",
       ImageFormat::kSrec},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.mif -mif", "OUT.mif", ImageFormat::kMif},
      {"objcopy", "objcopy -I binary -O ihex IMG.bin OUT.ihex", "OUT.ihex", ImageFormat::kIhex},
      {"objcopy", "objcopy -I binary -O srec IMG.bin OUT.srec", "OUT.srec", ImageFormat::kSrec},
      {"objcopy", "objcopy -I binary -O verilog IMG.bin OUT.vmem", "OUT.vmem", ImageFormat::kVmem},
  };
  std::string skipped;
  for (const auto& c : cases) {
    if (!have(c.tool)) {
      skipped += std::string(" ") + c.tool;
      continue;
    }
    SCOPED_TRACE(c.command);
    run(c.command);
    const ImageFile file{path(c.written), c.written};
    const Result<SideFormat> found = detect_side_format(file);
    ASSERT_TRUE(found.ok()) << found.failure().message;
    EXPECT_EQ(found->image, c.format);
    const Result<ReadImage> read = format_entry(c.format).read(file, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    EXPECT_EQ(read->bytes, bytes);
    EXPECT_EQ(read->present, std::vector<bool>(bytes.size(), true));
  }
  if (!skipped.empty())
    GTEST_SKIP() << "not installed:" << skipped << " (Debian srecord, binutils)";
}

TEST_F(ReadersAndTools, HexWordsReadAsReadmemhReadsThem) {
  if (!have("iverilog") || !have("vvp")) GTEST_SKIP() << "iverilog is not installed";
  // Comments of both kinds, '_' in words, addresses of any width, values written with
  // fewer and more digits, and addresses left out.
  const std::string words =
      "// a title\n@00 01 2 /* three\n words: */ 0_3 04\n@0000000a 0a 0B /**/ 0c\n"
      "@10 ff 001\n\n@1F 1f\n";
  std::ofstream(path("W.mem"), std::ios::binary) << words;
  std::ofstream(path("w.v")) << "module w;\n  reg [7:0] m [0:31];\n  integer a;\n"
                                "  initial begin\n    $readmemh(\"W.mem\", m);\n"
                                "    for (a = 0; a < 32; a = a + 1) $display(\"%h\", m[a]);\n"
                                "  end\nendmodule\n";
  // Its warnings aside (of "001", which it reads as we do).
  const std::string simulated =
      run("iverilog -g2005 -o sim w.v && vvp -n sim | grep -v '^WARNING'");
  const Result<ReadImage> read =
      format_entry(ImageFormat::kVmem).read({path("W.mem"), "W.mem"}, Strictness::kStrict);
  ASSERT_TRUE(read.ok()) << read.failure().message;
  ASSERT_EQ(read->bytes.size(), 32u);
  std::ostringstream ours;
  for (std::size_t address = 0; address < 32; ++address) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", read->bytes[address]);
    ours << (read->present[address] ? text : "xx") << "\n";
  }
  EXPECT_EQ(ours.str(), simulated);
}

}  // namespace
}  // namespace stf
