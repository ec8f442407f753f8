#pragma once

#include <ostream>
#include <string>
#include <utility>

// What a script command, a click or the command line came to: done, or the problem that stopped
// it in words a script's author can act on. Built only through Done and Failed, so an empty text
// can never be mistaken for success.
class [[nodiscard]] CommandResult {
  public:
    static CommandResult Done() { return CommandResult(true, {}); }
    static CommandResult Failed(std::string problem) {
        return CommandResult(false, std::move(problem));
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // Empty when done.
    const std::string& problem() const { return problem_; }

    // Lets test failures print the problem.
    friend std::ostream& operator<<(std::ostream& out, const CommandResult& result) {
        return out << (result.ok_ ? std::string("done") : "failed: " + result.problem_);
    }

  private:
    CommandResult(bool ok, std::string problem) : ok_(ok), problem_(std::move(problem)) {}
    bool ok_;
    std::string problem_;
};
