#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A folder of the harness's own under the temporary directory, removed when the process ends,
// and a deployment in it whose services are a closed loopback port: nothing a fuzzed run does
// reaches further than this machine, and nothing is written outside the folder.
class FuzzFolder {
  public:
    FuzzFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "coinstack-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        std::ofstream(Deployment()) << R"({"payCenterUrl": "http://127.0.0.1:9",
            "payCenterAppKey": "fuzz-key", "payCenterAppSecret": "0123456789abcdef",
            "messageEncryptKey": "0123456789abcdef", "authKey": "fuzz-auth", "buildCode": "1",
            "connectionProbeUrl": "http://127.0.0.1:9/"})";
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Deployment() const { return path_ / "deployment.json"; }
    std::filesystem::path Data() const { return path_ / "data"; }

  private:
    std::filesystem::path path_;
};
