#pragma once

#include <string>
#include <vector>

#include "Net/Api/JsonHelper.h"

// Address fragments the web view watches for while a checkout page runs.
struct PayCenterMonitor {
    std::vector<std::string> sub_string;
    JSON_MEMBERS(sub_string)
};
