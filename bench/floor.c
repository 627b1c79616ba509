/* The floor for the whole-program figures: a static C program that writes
 * one byte to the terminal, waits for one byte back and ends. bench/startup.py
 * builds it and measures it beside the editor. */
#include <unistd.h>

int main(void) {
  char c = 'x';
  if (write(1, &c, 1) != 1) return 1;
  return read(0, &c, 1) == 1 ? 0 : 1;
}
