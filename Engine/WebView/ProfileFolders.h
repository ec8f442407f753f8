#pragma once

#include <string>

namespace engine {

// The browser's profile folders, one per run, in the temporary folder. Each carries a stamp of
// the program that made it, so that a folder left by a program that was killed (and so could not
// remove it) is recognised and removed by the next run, and a live run's folder never is.
namespace profile_folders {

inline constexpr const char* kPrefix = "coinstack-browser-";
inline constexpr const char* kStampFile = ".owner";

// Makes a fresh folder stamped with this process; "" with the reason when it cannot.
std::string Make(std::string& problem);
// Removes the stamped folders of this user whose program has ended. Folders without a stamp, of
// another user, or stamped in another process namespace (whose processes we cannot see) stay.
// Returns how many went.
int SweepAbandoned();

// "PID START NAMESPACE": the process id, its start time in clock ticks since boot, and its pid
// namespace, which together name one run even when a pid is reused.
std::string StampOf(int pid);
std::string OwnStamp();
// Whether the run a stamp names is still alive, as far as this process can tell.
bool StampAlive(const std::string& stamp);

}  // namespace profile_folders
}  // namespace engine
