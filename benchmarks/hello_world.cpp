// The start-up floor: a C++ program that uses the standard library and prints a line.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::string greeting = "hello from " + std::string(argc > 0 ? argv[0] : "?");
  std::cout << greeting << '\n';
  return 0;
}
