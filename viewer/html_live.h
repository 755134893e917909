#pragma once

#include <string>
#include <string_view>

// The live preview of a site (--html OUTDIR --watch). Pages opened from
// disk may not fetch the files beside them, but may load scripts: "live.js"
// loads "reload.js" anew every second, and reloads the page once the stamp
// that it hands over is another than the first one seen.
std::string_view htmlLiveScript();
// The text of "reload.js" for the stamp (letters and digits).
std::string htmlReloadStamp(std::string_view stamp);
