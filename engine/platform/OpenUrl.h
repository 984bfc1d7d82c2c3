#pragma once

#include <string>

namespace krv::platform
{

// True for an absolute http or https URL (the scheme in any case) without control characters or
// spaces: the only texts handed to the desktop's URL opener.
bool isOpenableUrl(const std::string& url);

// Hands the URL to "xdg-open" as its single argument, started directly (posix_spawnp, no shell).
// Waits a short while for the opener: true when it started and did not report a failure.
bool openUrl(const std::string& url);

} // namespace krv::platform
