#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the game binary as a child process with a script on its standard input and collects
// what it printed and how it ended.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const;
};

ProcessResult RunGame(const std::vector<std::string>& args, const std::string& script);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
