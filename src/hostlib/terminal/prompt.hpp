// Interactive prompts: a question, an answer read and converted into a typed
// destination, and the question asked again with a hint when the answer does not fit.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/terminal/prompt_destination.hpp"

namespace vantle::terminal {

struct PromptOptions {
  bool Required = false;     // an empty answer is an error
  bool HideInput = false;    // read without echo (passwords)
  bool HideDefault = false;  // do not show the current value as a default
  bool NoLoop = false;       // on a bad answer return the error instead of asking again
  // Checks a non-empty answer before it is converted.
  std::function<Status(const std::string& answer)> ValidateFunc;
};

class Prompt {
 private:
  std::string message;
  std::vector<std::string> choices;
  PromptOptions options;

 public:
  std::istream* Reader;
  std::ostream* Writer;

  Prompt(std::string message, std::vector<std::string> choices, PromptOptions options, std::istream& reader,
         std::ostream& writer);

  // Asks until the answer fits `dest` (or once, with NoLoop). The current value
  // of `dest` is the default. With choices, `dest` must be a std::string.
  template <PromptDestination T>
  Status Resolve(T& dest) {
    return ResolveInto(DestinationRef(&dest));
  }

 private:
  Status ResolveInto(const DestinationRef& dest);
  Status ResolveValue(const DestinationRef& dest);
  Status ResolveChoice(std::string& dest);
  std::string ValueQuestion(const DestinationRef& dest) const;
  std::string ChoiceQuestion(const std::string& current) const;
  // Asks `question` until `take` accepts an answer (an empty answer is refused
  // when the prompt is required), or once when the prompt does not loop. After
  // a refusal the user sees `hint` of its error before the question comes again.
  Status AskUntilAccepted(const std::string& question, const std::function<Status(const std::string&)>& take,
                          const std::function<std::string(const Error&)>& hint);
  Result<std::string> read(const std::string& question);
  void Hint(const std::string& text);
};

}  // namespace vantle::terminal
