// The printer: a named target receives the bytes unchanged; the spooler gets
// them on its standard input; no spooler and a failing one are reported.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kavrin::platform {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sends the bytes as one job. The results of put() are not looked at, so a write that fails has to
// show up in what close() returns.
bool print(std::string_view bytes) {
  PrintJob job;
  if (!job.open()) return false;
  for (char c : bytes) job.put(static_cast<uint8_t>(c));
  return job.close();
}

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kavrin-printer-XXXXXX";
    dir_ = mkdtemp(templ);
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
  }
  // The search path and the printer target belong to the whole process, so both are put back
  // before the next test.
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    setPrinterTarget("");
    fs::remove_all(dir_);
  }
  // Puts a stand-in spooler named lp alone on the search path.
  void fakeSpooler(const std::string& script) {
    fs::path lp = dir_ / "bin" / "lp";
    fs::create_directories(lp.parent_path());
    std::ofstream(lp) << "#!/bin/sh\n" << script << "\n";
    chmod(lp.c_str(), 0755);
    setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  fs::path dir_;
  std::string oldPath_;
};

TEST_F(Printer, ANamedTargetReceivesTheBytesUnchangedJobAfterJob) {
  fs::path out = dir_ / "printer.out";
  setPrinterTarget(out.string());
  // The length is given because the text holds a NUL, which would otherwise end it after seven
  // bytes.
  std::string bytes("line\r\n\x1A\0\xFF", 9);
  ASSERT_TRUE(print(bytes));
  // The second job must add to the file, not replace the first.
  ASSERT_TRUE(print("next"));
  EXPECT_EQ(readAll(out), bytes + "next");
}

TEST_F(Printer, ATargetThatCannotBeOpenedIsNoPrinter) {
  setPrinterTarget((dir_ / "no" / "such" / "dir").string());
  PrintJob job;
  EXPECT_FALSE(job.open());
}

TEST_F(Printer, TheSpoolerGetsTheBytesOnItsStandardInput) {
  fs::path out = dir_ / "spooled";
  // cat needs its full path, as the search path now holds nothing but the lp script.
  fakeSpooler("exec /bin/cat > '" + out.string() + "'");
  ASSERT_TRUE(print("a\r\nb\r\n"));
  EXPECT_EQ(readAll(out), "a\r\nb\r\n");
}

TEST_F(Printer, NoSpoolerOnTheSystemIsNoPrinter) {
  // This directory is never created, so no lp can be found through it.
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  PrintJob job;
  EXPECT_FALSE(job.open());
}

TEST_F(Printer, ASpoolerThatFailsOrGoesAwayFailsTheJobWithoutEndingTheProgram) {
  fakeSpooler("exit 1");
  // By default, writing to a pipe without a reader raises SIGPIPE and ends the process; reaching
  // the check shows that it did not.
  EXPECT_FALSE(print(std::string(200000, 'x')))
      << "more than a pipe holds, so writes hit a closed pipe";
  fakeSpooler("cat > /dev/null; exit 2");
  EXPECT_FALSE(print("abc"));
}

}  // namespace
}  // namespace kavrin::platform
