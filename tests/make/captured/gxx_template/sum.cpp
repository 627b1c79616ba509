// Calling twice with a Foo instantiates add for Foo as well, giving the parser test a nested
// template diagnostic.
struct Foo {};

template <typename T>
T add(T a, T b)
{
	return a + b;
}

template <typename T>
T twice(T a) { return add(a, a); }

int main()
{
	Foo f;
	twice(f);
	return 0;
}
