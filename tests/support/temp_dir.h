// A scratch directory for one test, removed with everything in it afterwards.
// Its path does not contain the program name, so that copies of the program
// placed in it meet the name check.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kavrin::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  // Writes a file with exactly these bytes.
  void write(std::string_view name, std::string_view bytes) const;
  // The file's bytes; "" for a file that does not exist.
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kavrin::testing
