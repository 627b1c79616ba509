/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction; the
 * file helpers resolve names against its path.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kavrin::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-test-XXXXXX").string();
  // mkdtemp fills in the X's inside tmpl itself, so path_ can be set only afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec, not by throwing from the
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream f(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

}  // namespace kavrin::testing
