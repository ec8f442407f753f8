/*
 * Searches text, files and SQLite databases for needles and collects what it finds. A folder scan
 * passes each regular file not skipped to the file scan, which reads it once, searches the raw
 * bytes and, when they start with the SQLite header, also reads a scratch copy as a database.
 * There each column value is searched as stored and again after inflating. All these paths end in
 * the same text search, which appends to one list of findings that grows over successive scans, so
 * one scanner can cover several folders and outputs before its report is read.
 */
#include "SecretsScanner.h"

#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Engine/Crypto/Zlib.h"
#include "Support/TempDir.h"

namespace {

// The loop takes each byte as unsigned, so 0x80 and above shift to an index of 8 to 15 instead of
// a negative one: 0xAF gives "af" or "AF".
std::string Hex(std::string_view bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out;
}

std::string Grouped(const std::string& digits, char separator) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Separators go before indexes 4, 8 and 12 of a 16-digit number, so none leads or trails.
        if (i > 0 && i % 4 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

bool IsWordAt(std::string_view text, size_t at) {
    return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]));
}

bool IsHexAt(std::string_view text, size_t at) {
    return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
}

// Nothing of a word or a number runs on into the text at this position from before it.
bool SeparatedBefore(std::string_view text, size_t at) {
    if (at == 0)
        return true;
    // This has to come before the word check: in "cvc%3D9173" the character before the number is
    // the D of the escape, which would otherwise count as a letter touching it.
    if (at >= 3 && text[at - 3] == '%' && IsHexAt(text, at - 2) && IsHexAt(text, at - 1))
        return true;
    return !IsWordAt(text, at - 1) && text[at - 1] != '.';
}

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsDatabase(std::string_view bytes) {
    // The length is given because the header's sixteenth byte is a NUL, at which a view built from
    // the bare literal would stop.
    return bytes.starts_with(std::string_view("SQLite format 3\0", 16));
}

// A table name cannot be bound as a parameter, so it is quoted as an identifier with inner quotes
// doubled: a"b becomes "a""b".
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::vector<std::string> Tables(sqlite3* db) {
    std::vector<std::string> tables;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                       nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return tables;
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before SQLite opens the file.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The database is read from a copy, so that opening it (which may replay or checkpoint a WAL)
// leaves the files under test as the program left them. The copy is made of bytes read once, in
// place: the program (the browser above all) may still be writing, and a file copied while it
// is cut shorter fails the copy, where a read just gets what is there. A companion that is gone
// by then is as good as none.
std::filesystem::path CopyWithCompanions(const std::filesystem::path& file, std::string_view bytes,
                                         const std::filesystem::path& into) {
    const auto copy = into / file.filename();
    WriteFile(copy, bytes);
    // SQLite looks for these files under the database's own path plus the suffix, so the copies
    // keep that pairing. The "-shm" index is not needed, as SQLite rebuilds it from the WAL.
    for (const char* companion : {"-wal", "-journal"}) {
        const std::string side = Slurp(file.string() + companion);
        if (!side.empty())
            WriteFile(copy.string() + companion, side);
    }
    return copy;
}

}  // namespace

std::vector<Needle> KeyNeedles(const std::string& name, const std::string& key) {
    return {{name, key},
            {name + " (Base64)", engine::Base64::Encode(key)},
            {name + " (hex)", Hex(key, false)},
            {name + " (HEX)", Hex(key, true)}};
}

std::vector<Needle> CardNumberNeedles(const std::string& digits) {
    return {{"card number " + digits, digits},
            {"card number " + digits + " (spaced)", Grouped(digits, ' ')},
            {"card number " + digits + " (dashed)", Grouped(digits, '-')}};
}

Needle CvcNeedle(const std::string& cvc) {
    return {"CVC " + cvc, cvc, true};
}

bool Contains(std::string_view text, const Needle& needle) {
    // A refused hit does not end the search: in "49173 9173" the hit at 1 touches the 4, and the
    // one at 6 is accepted.
    for (size_t at = text.find(needle.text); at != std::string_view::npos;
         at = text.find(needle.text, at + 1)) {
        if (!needle.wholeToken)
            return true;
        if (SeparatedBefore(text, at) && !IsWordAt(text, at + needle.text.size()))
            return true;
    }
    return false;
}

void SecretScanner::ScanText(const std::string& where, std::string_view text) {
    // Adds at most one finding per needle for each text, however often the needle occurs in it.
    for (const Needle& needle : needles_)
        if ((withTokens_ || !needle.wholeToken) && Contains(text, needle))
            findings_.push_back({needle.name, where});
}

void SecretScanner::ScanFolder(const std::filesystem::path& folder,
                               const std::set<std::filesystem::path>& skipped) {
    std::error_code error;
    // With the error code, a folder that cannot be opened ends the loop instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Paths are compared as spelled, so a skipped entry must start with the folder just as it
        // was passed in.
        if (it->is_regular_file() && !skipped.contains(it->path()))
            ScanFile(it->path());
    }
}

void SecretScanner::ScanForeignFolder(const std::filesystem::path& folder) {
    // ScanText reads this flag at the end of the call chain, so it is restored once the folder is
    // done.
    withTokens_ = false;
    ScanFolder(folder);
    withTokens_ = true;
}

void SecretScanner::ScanFile(const std::filesystem::path& file) {
    files_.push_back(file);
    const std::string bytes = Slurp(file);
    ScanText(file.string(), bytes);
    if (IsDatabase(bytes))
        ScanDatabase(file, bytes);
}

void SecretScanner::ScanDatabase(const std::filesystem::path& file, std::string_view bytes) {
    TempDir scratch("secrets-db");
    const auto copy = CopyWithCompanions(file, bytes, scratch.path());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // Recorded as a finding, so a test that expects none fails instead of passing over an
        // unread database.
        findings_.push_back({"(a database that cannot be opened)", file.string()});
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return;
    }
    for (const std::string& table : Tables(db)) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + Quoted(table)).c_str(), -1, &rows, nullptr);
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(rows); ++column) {
                // Numbers come back as their text, so an integer 9173 is searched as "9173". An
                // empty blob comes back as null, hence the fallback below. The pointer holds only
                // until the next step, and the value is searched before that.
                const auto* data = static_cast<const char*>(sqlite3_column_blob(rows, column));
                const int size = sqlite3_column_bytes(rows, column);
                ScanValue(file.string() + " " + table + "." + sqlite3_column_name(rows, column),
                          std::string_view(data ? data : "", data ? size_t(size) : 0));
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
}

void SecretScanner::ScanValue(const std::string& where, std::string_view value) {
    ScanText(where, value);
    try {
        ScanText(where + " (inflated)", engine::Zlib::Decompress(value));
    } catch (const engine::CryptoError&) {
        // Most values are not zlib streams; those are read as they are, above.
    }
}

bool SecretScanner::Found(const std::string& needleName) const {
    // The whole name must match: a finding for "authKey (hex)" does not answer for "authKey".
    for (const Finding& finding : findings_)
        if (finding.needle == needleName)
            return true;
    return false;
}

std::string SecretScanner::Report() const {
    std::string report;
    for (const Finding& finding : findings_)
        report += finding.needle + " in " + finding.where + "\n";
    return report;
}
