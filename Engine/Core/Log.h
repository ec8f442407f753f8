#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Normal, Warning, Error };

// The engine's logger. Messages may carry colour tags such as <color=#ff0000>text</color> or
// <color=red>text</color>; on a terminal they become ANSI colours, elsewhere they stay as text so
// log files keep the message family visible.
class Log {
  public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Renders colour tags as ANSI escapes (terminal) or leaves them as they are.
    static std::string Render(std::string_view message, bool terminal);

    struct Line {
        LogLevel level;
        std::string text;
    };
    // While a capture is alive every line is also recorded in it (tests read them back).
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        // A copy, taken under the log's lock: other threads (the HTTP worker) log too.
        std::vector<Line> Lines() const;
        bool Contains(std::string_view fragment) const;
        bool Contains(LogLevel level, std::string_view fragment) const;
        void Clear();

      private:
        friend class Log;
        std::vector<Line> lines_;
        Capture* previous_;
    };

    // Lines go to standard error; tests and the headless runner may silence that.
    static void SetEcho(bool echo);
};

}  // namespace engine
