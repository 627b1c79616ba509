/*
 * Source for a log with time stamps, where the parser test expects one place, at ticks.
 */
#include <stdio.h>
int main(void)
{
	int n = ticks;
	return n;
}
