/*
 * The parser test expects one diagnostic, landing on return at byte 5 of its line.
 */
#include <stdio.h>
int main(void) {
    int x = 1
    return y;
}
