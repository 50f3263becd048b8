// The argument and environment arrays execve and posix_spawn take, made from
// a program's name, its arguments and its variables, and owning their text.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvel::e2e {

class ExecArguments {
 public:
  ExecArguments(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment) {
    argvText_.push_back(program);
    argvText_.insert(argvText_.end(), args.begin(), args.end());
    for (const auto& [name, value] : environment) envText_.push_back(name + "=" + value);
    for (std::string& arg : argvText_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (std::string& entry : envText_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  ExecArguments(const ExecArguments&) = delete;
  ExecArguments& operator=(const ExecArguments&) = delete;

  // argv[0] is the program; both arrays end with a null pointer.
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::vector<std::string> argvText_;
  std::vector<std::string> envText_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace corvel::e2e
