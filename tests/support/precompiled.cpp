// The program that builds the tests' precompiled header (tests/CMakeLists.txt);
// the header is all it is for.
int main() { return 0; }
