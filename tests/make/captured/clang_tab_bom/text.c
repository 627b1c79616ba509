int a = b;
int main(void)
{
	/* The é takes two bytes, so y is byte 32 but character 31. */
	const char *s = "é"; int x = y;
	return 0
}
