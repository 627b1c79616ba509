/*
 * Hands the process arguments to runMake and returns its exit code.
 */
#include "make/make_front_end.h"

int main(int argc, char** argv) {
  return kavrin::make::runMake(argc, argv);
}
