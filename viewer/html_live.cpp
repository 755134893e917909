/*
 * Supplies the scripts by which previewed pages reload themselves: the one fetches reload.js each
 * second, and the text from htmlReloadStamp calls the function it defined with the current stamp.
 */
#include "viewer/html_live.h"

namespace {

constexpr std::string_view liveScript =
    R"(// Reloads the page when the site has been written again.
(function () {
  "use strict";
  var first = null;
  window.koruSiteStamp = function (stamp) {
    if (first === null) {
      first = stamp;
    } else if (stamp !== first) {
      location.reload();
    }
  };
  function check() {
    var old = document.getElementById("koru-reload");
    if (old) old.remove();
    var script = document.createElement("script");
    script.id = "koru-reload";
    script.src = "reload.js?" + Date.now();
    document.head.appendChild(script);
  }
  check();
  setInterval(check, 1000);
})();
)";

}  // namespace

std::string_view htmlLiveScript() {
  return liveScript;
}

// The stamp goes between the quotes unescaped, hence its limit to letters and digits.
std::string htmlReloadStamp(std::string_view stamp) {
  return "koruSiteStamp(\"" + std::string(stamp) + "\");\n";
}
