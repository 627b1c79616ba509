/*
 * Finds the path for a name by trying it in up to three directories, and judges by spelling alone
 * whether a word could be a file name. Answers are kept per path and per pair of directory and
 * name, so a file that appears or vanishes later goes unnoticed by the same object.
 */
#include "make/place_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kavrin::make {

namespace {

// An absolute name ignores `dir`. "/w/build" and "../src/a.c" give "/w/src/a.c", by text alone:
// symbolic links are not followed.
std::string joined(std::string_view dir, std::string_view name) {
  std::filesystem::path p(name);
  if (p.is_relative()) p = std::filesystem::path(dir) / p;
  return p.lexically_normal().string();
}

}  // namespace

PlaceNames::PlaceNames(std::string startDir) : startDir_(std::move(startDir)) {}

bool PlaceNames::exists(const std::string& path) {
  auto [it, added] = known_.try_emplace(path, false);
  if (added) {
    struct stat st;
    it->second = stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  return it->second;
}

const std::string& PlaceNames::projectRoot() {
  if (rootLooked_) return projectRoot_;
  // Set before the search, so that one that finds nothing is not repeated either.
  rootLooked_ = true;
  std::filesystem::path dir(startDir_);
  // Starts at the parent, since lookUp tries the start directory itself.
  for (std::filesystem::path d = dir.parent_path(); !d.empty(); d = d.parent_path()) {
    for (const char* marker : {"Cargo.toml", "go.mod", "package.json"}) {
      if (exists((d / marker).string())) {
        projectRoot_ = d.string();
        return projectRoot_;
      }
    }
    // The root is its own parent: without this the loop would not end.
    if (d == d.root_path()) break;
  }
  return projectRoot_;
}

std::string PlaceNames::resolve(std::string_view name, std::string_view enteredDir, bool& found) {
  key_.assign(enteredDir);
  // The separator keeps "a" with "bc" apart from "ab" with "c".
  key_ += '\n';
  key_ += name;
  if (auto it = resolved_.find(key_); it != resolved_.end()) {
    found = it->second.exists;
    return it->second.path;
  }
  std::string path = lookUp(name, enteredDir, found);
  resolved_.emplace(key_, Resolved{path, found});
  return path;
}

std::string PlaceNames::lookUp(std::string_view name, std::string_view enteredDir, bool& found) {
  if (!name.empty() && name.front() == '/') {
    std::string path = joined("/", name);
    found = exists(path);
    return path;
  }
  std::string first;
  for (int i = 0; i < 3; ++i) {
    std::string_view dir = i == 0   ? enteredDir
                           : i == 1 ? std::string_view(startDir_)
                                    : projectRoot();
    if (dir.empty() || (i == 1 && dir == enteredDir)) continue;
    std::string path = joined(dir, name);
    if (exists(path)) {
      found = true;
      return path;
    }
    // Only the first path tried is kept, as the answer when no file exists.
    if (first.empty()) first = std::move(path);
  }
  found = false;
  return first;
}

bool looksLikeFileName(std::string_view name) {
  if (name.find('/') != name.npos) return true;
  const size_t dot = name.rfind('.');
  // Refuses "make", ".profile" and "end.", which have no extension after a name.
  if (dot == name.npos || dot == 0 || dot + 1 == name.size()) return false;
  // An extension is a short word: "c", "f90", "c++"; not "c:0".
  const std::string_view ext = name.substr(dot + 1);
  if (ext.size() > 10) return false;
  return std::ranges::all_of(ext, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-';
  });
}

}  // namespace kavrin::make
