/*
 * Text that grep searched: the parser test expects the return line back, tab included.
 */
#include <stdio.h>

int main(void)
{
	int unused;
	printf("%d\n", y);
	return 0
}
