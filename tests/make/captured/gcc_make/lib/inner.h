/* The parser test lands on the closing brace and expects two joined include lines. */
struct point { int x; int y }
