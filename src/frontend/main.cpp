/*
 * Hands the arguments to runFrontEnd, whose result becomes the exit code.
 */
#include "frontend/front_end.h"

int main(int argc, char** argv) {
  return kavrin::frontend::runFrontEnd(argc, argv);
}
