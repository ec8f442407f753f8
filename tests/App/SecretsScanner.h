#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A value that must be found nowhere, and how it is matched.
struct Needle {
    std::string name;  // what it is, for the failure message
    std::string text;
    // Matched only as a token of its own: no letter or digit touches it on either side and no
    // decimal point comes before it (a "%XX" escape before it counts as a separator). So a short
    // number (a CVC) is found as a field's value, and never as a piece of a timestamp, a port,
    // an order number, a hex digest, Base64 text or the fraction of a decimal.
    bool wholeToken = false;
};

// A key as it is and in the encodings code could plausibly keep it in: Base64 and hex.
std::vector<Needle> KeyNeedles(const std::string& name, const std::string& key);
// A card number as digits only, in groups of four with spaces, and with dashes.
std::vector<Needle> CardNumberNeedles(const std::string& digits);
Needle CvcNeedle(const std::string& cvc);

// Searches texts, files and SQLite databases for needles and records where each one turned up.
class SecretScanner {
  public:
    struct Finding {
        std::string needle;
        std::string where;
    };

    explicit SecretScanner(std::vector<Needle> needles) : needles_(std::move(needles)) {}

    void ScanText(const std::string& where, std::string_view text);
    // Every regular file under the folder, byte for byte, but those listed in skipped (full
    // paths); a SQLite database also value by value through the library, with its WAL applied,
    // so that neither paging nor a compressed value hides what the bytes do not show.
    void ScanFolder(const std::filesystem::path& folder,
                    const std::set<std::filesystem::path>& skipped = {});
    // The same for a folder of a foreign program's binary files (a browser's profile, megabytes
    // of caches and databases), with the long needles only: a four-digit token would turn up
    // there by chance now and then, a key or a card number never does.
    void ScanForeignFolder(const std::filesystem::path& folder);

    const std::vector<Finding>& Findings() const { return findings_; }
    bool Found(const std::string& needleName) const;
    // The files read, so a test can tell that the places it cares about were there to read.
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    std::string Report() const;

  private:
    void ScanFile(const std::filesystem::path& file);
    void ScanDatabase(const std::filesystem::path& file, std::string_view bytes);
    void ScanValue(const std::string& where, std::string_view value);

    std::vector<Needle> needles_;
    bool withTokens_ = true;
    std::vector<Finding> findings_;
    std::vector<std::filesystem::path> files_;
};

// True when the text contains the needle as the needle asks to be matched.
bool Contains(std::string_view text, const Needle& needle);
