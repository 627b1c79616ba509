// The seeded soak driver: runs random cases until about --keys keys have
// been typed, checking the invariants on the way (see invariants.h). The
// same seed gives the same cases on every machine. On a broken invariant it
// prints the seed, the case and the message, writes the case to
// soak-failure-SEED-CASE.txt in the starting directory and exits with 1.
//
//   kavrin_soak [--seed N] [--keys N] [--case I] [--replay FILE] [--case-timeout S]
//
// --case I runs only case I of the seed (to reproduce a failure), and with
// --shrink cuts a failing case down to a small one (soak-shrunk-SEED-CASE.txt);
// --replay runs a case file of the libFuzzer target instead; --no-nul keeps
// NUL bytes out of the texts.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "case_generator.h"
#include "engine/base/workspace.h"
#include "invariants.h"
#include "sandbox_files.h"

namespace {

using namespace kavrin::fuzz;

char g_hang[160];

void onAlarm(int) {
  ssize_t n = write(2, g_hang, std::strlen(g_hang));
  (void)n;
  _exit(2);
}

// What identifies a failure while shrinking: the first line of its message,
// and for a screen difference the attributes of the first differing cell.
std::string firstLine(const std::string& s) {
  std::string first = s.substr(0, s.find('\n'));
  size_t attr = s.find("(attr ");
  if (first.find("full redraw") != std::string::npos && attr != std::string::npos)
    first += s.substr(attr, s.find(')', attr) - attr);
  return first;
}

// True when the case still fails with the same first line of its message.
bool failsSame(const Case& c, const std::string& first, SandboxFiles& files) {
  try {
    runCase(c, files);
  } catch (const CheckFailure& f) {
    return firstLine(f.what()) == first;
  }
  return false;
}

// Makes a failing case small: keys after the failing one go, then runs of
// keys, lines of the text and the extras of the set-up, as long as the case
// still fails the same way.
Case shrink(Case c, const CheckFailure& failure, SandboxFiles& files) {
  const std::string first = firstLine(failure.what());
  if (failure.step < c.steps.size()) {
    Case t = c;
    t.steps.resize(failure.step + 1);
    if (failsSame(t, first, files)) c = t;
  }
  auto tryCase = [&](const Case& t) {
    if (!failsSame(t, first, files)) return false;
    c = t;
    return true;
  };
  for (size_t chunk = std::max<size_t>(c.steps.size() / 2, 1);; chunk /= 2) {
    for (size_t at = 0; at < c.steps.size();) {
      Case t = c;
      t.steps.erase(t.steps.begin() + static_cast<long>(at),
                    t.steps.begin() + static_cast<long>(std::min(at + chunk, t.steps.size())));
      if (!tryCase(t)) at += chunk;
    }
    if (chunk == 1) break;
  }
  for (size_t chunk = std::max<size_t>(c.text.size() / 2, 1);; chunk /= 2) {
    for (size_t at = 0; at < c.text.size();) {
      Case t = c;
      t.text.erase(at, chunk);
      if (!tryCase(t)) at += chunk;
    }
    if (chunk == 1) break;
  }
  for (size_t i = 0; i < c.steps.size(); ++i) {
    if (!c.steps[i].check) continue;
    Case t = c;
    t.steps[i].check = false;
    tryCase(t);
  }
  Case t = c;
  t.pendingKeys.clear();
  tryCase(t);
  t = c;
  t.errorList.clear();
  tryCase(t);
  t = c;
  t.laterRuns.clear();
  tryCase(t);
  t = c;
  t.exitKeys = {0};
  tryCase(t);
  t = c;
  t.saveAtEnd = false;
  tryCase(t);
  t = c;
  t.workspaceSize = kavrin::engine::kWorkspaceSize;
  tryCase(t);
  return c;
}

int fail(const Case& c, const std::string& report, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::ofstream out(report, std::ios::binary);
  out << message << "\n\n" << describe(c);
  std::fprintf(stderr, "the case is written to %s\n", report.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, keys = 1000000;
  long onlyCase = -1;
  unsigned caseTimeout = 120;
  bool shrinking = false, noNul = false;
  std::string replay;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--seed") {
      seed = std::stoull(value("--seed"));
    } else if (a == "--keys") {
      keys = std::stoull(value("--keys"));
    } else if (a == "--case") {
      onlyCase = std::stol(value("--case"));
    } else if (a == "--replay") {
      replay = value("--replay");
    } else if (a == "--no-nul") {
      noNul = true;
    } else if (a == "--shrink") {
      shrinking = true;
    } else if (a == "--case-timeout") {
      caseTimeout = static_cast<unsigned>(std::stoul(value("--case-timeout")));
    } else {
      std::fprintf(stderr,
                   "usage: kavrin_soak [--seed N] [--keys N] [--case I [--shrink]] [--no-nul] "
                   "[--replay FILE] "
                   "[--case-timeout S]\n");
      return 2;
    }
  }
  const std::string here = std::filesystem::current_path().string();
  SandboxFiles files;
  signal(SIGALRM, onAlarm);

  if (!replay.empty()) {
    std::ifstream in(replay.front() == '/' ? replay : here + "/" + replay, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Case c = decodeCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::printf("%s", describe(c).c_str());
    try {
      runCase(c, files);
    } catch (const CheckFailure& f) {
      std::fprintf(stderr, "FAIL %s\n", f.what());
      return 1;
    }
    std::printf("passed\n");
    return 0;
  }

  auto started = std::chrono::steady_clock::now();
  uint64_t typed = 0, checks = 0, screenChecks = 0, cases = 0;
  for (uint64_t index = onlyCase < 0 ? 0 : static_cast<uint64_t>(onlyCase);
       onlyCase >= 0 ? cases == 0 : typed < keys; ++index) {
    Rng sizes(seed ^ (index * 0x9E3779B97F4A7C15ull));
    Case c = randomCase(seed, index, 300 + sizes.below(6000), noNul);
    std::snprintf(g_hang, sizeof g_hang,
                  "HANG seed %llu case %llu: no end within the case time-out\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(index));
    alarm(caseTimeout);
    try {
      CaseResult r = runCase(c, files);
      typed += r.keys;
      checks += r.checks;
      screenChecks += r.screenChecks;
    } catch (const CheckFailure& f) {
      alarm(0);
      if (shrinking) {
        c = shrink(c, f, files);
        try {
          runCase(c, files);
        } catch (const CheckFailure& again) {
          return fail(
              c,
              here + "/soak-shrunk-" + std::to_string(seed) + "-" + std::to_string(index) + ".txt",
              std::string("FAIL (shrunk) ") + again.what());
        }
      }
      return fail(
          c, here + "/soak-failure-" + std::to_string(seed) + "-" + std::to_string(index) + ".txt",
          "FAIL seed " + std::to_string(seed) + " case " + std::to_string(index) +
              " (reproduce: kavrin_soak --seed " + std::to_string(seed) + " --case " +
              std::to_string(index) + "): " + f.what());
    }
    alarm(0);
    ++cases;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "soak seed %llu: %llu cases, %llu keys, %llu checks (%llu with a full redraw), %.1f s\n",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(cases),
      static_cast<unsigned long long>(typed), static_cast<unsigned long long>(checks),
      static_cast<unsigned long long>(screenChecks), secs);
  return 0;
}
