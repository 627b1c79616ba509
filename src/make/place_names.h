// Which file a name in a build's output stands for. Tools print names
// relative to where they ran, and some (cargo) relative to the project's
// root; a name may hold colons and blanks.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace kavrin::make {

// Resolves the names of one build's output, asking the file system at most
// once per name.
class PlaceNames {
 public:
  // `startDir`: the absolute directory the build ran in.
  explicit PlaceNames(std::string startDir);

  // The file `name` stands for, lexically normalised. A relative name is
  // tried from `enteredDir` (the directory make said it entered; "" for
  // none), then from the start directory, then from the nearest directory
  // above the start directory that holds Cargo.toml, go.mod or
  // package.json; the first that names an existing file wins. When none
  // exists: the name from `enteredDir`, else from the start directory.
  // `exists` tells whether the chosen file exists.
  std::string resolve(std::string_view name, std::string_view enteredDir, bool& exists);

  // Whether `path` (absolute) names an existing file, remembered.
  bool exists(const std::string& path);

  const std::string& startDir() const { return startDir_; }

 private:
  const std::string& projectRoot();
  std::string lookUp(std::string_view name, std::string_view enteredDir, bool& exists);

  std::string startDir_;
  std::string projectRoot_;
  bool rootLooked_ = false;
  std::unordered_map<std::string, bool> known_;
  // Names already resolved, by the entered directory and the name.
  struct Resolved {
    std::string path;
    bool exists;
  };
  std::unordered_map<std::string, Resolved> resolved_;
  std::string key_;
};

// Whether `name` can be a source file's name without the file being there:
// it has a directory part or an extension ("main.c", "src/Makefile"; not
// "23" or "make").
bool looksLikeFileName(std::string_view name);

}  // namespace kavrin::make
