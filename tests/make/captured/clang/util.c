/*
 * Input for the diagnostic parser test, which expects to land on the second twice.
 */
#include "outer.h"
int twice(int x);
long twice(int x)
{
	return 2L * x;
}
