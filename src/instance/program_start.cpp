/*
 * Takes a program from its argument vector to its exit code. startProgram has the program's parse
 * classify the command line, then prints an answer, reports bad usage or calls run. Only a request
 * of kind kRun reaches run.
 */
#include "instance/program_start.h"

#include <cstdio>

#include "instance/plain_output.h"

#ifndef KAVRIN_VERSION
#error "KAVRIN_VERSION is set by the build from the project's version"
#endif

namespace kavrin::instance {

namespace {

// Writes text that is the whole answer: 0 when all of it reached standard
// output, else 1 after a line on standard error.
int answer(std::string_view program, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // stdio buffers, so a full disk or closed pipe may show only at the flush; ferror also catches a
  // write that failed before it.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // The precision bounds the name, since a string_view need not end in a NUL.
    std::fprintf(stderr, "%.*s: cannot write to standard output\n",
                 static_cast<int>(program.size()), program.data());
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

CommonOption commonOption(std::string_view arg) {
  if (arg == "-h" || arg == "--help") return CommonOption::kHelp;
  if (arg == "-V" || arg == "--version") return CommonOption::kVersion;
  if (arg == "--") return CommonOption::kEndOfOptions;
  return CommonOption::kNone;
}

std::string versionLine(std::string_view program) {
  return std::string(program) + " " KAVRIN_VERSION;
}

int startProgram(const ProgramStart& program, int argc, char** argv) {
  // The program's own name is skipped: argc 3 gives two arguments from argv + 1. With argc 0 the
  // span is empty and starts at argv itself.
  const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                          argc > 1 ? static_cast<size_t>(argc - 1) : 0);
  const StartRequest request = program.parse(args);
  switch (request.kind) {
    case StartRequest::Kind::kHelp:
      return answer(program.name, program.helpText);
    case StartRequest::Kind::kVersion:
      return answer(program.name, versionLine(program.name) + "\n");
    case StartRequest::Kind::kAnswer:
      return answer(program.name, request.text);
    case StartRequest::Kind::kBadUsage:
      writeErrorLine(request.text);
      writeErrorLine("Try '" + std::string(program.name) + " --help' for more information.");
      return kExitUsage;
    case StartRequest::Kind::kRun:
      break;
  }
  return program.run();
}

}  // namespace kavrin::instance
