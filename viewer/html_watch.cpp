#include <chrono>
#include <cstdio>
#include <string>

#include "platform/file_watch.h"
#include "util/control_escape.h"
#include "viewer/html_site.h"
#include "viewer/preview_build.h"
#include "viewer/view_session.h"
#include "viewer/watch_mode.h"

namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", escapeControls(line, TStrayC1::escaped).c_str());
  std::fflush(stderr);
}

// Compiles the source and writes the site, or says why not; the site stays
// as it was after an error.
void writeSite(const TViewOptions& options, const TTextDecoder& decoder) {
  TPreviewBuild build = buildPreview(
      options.helpFile,
      [&](std::string_view bytes) { return decoder.length(bytes); });
  for (const std::string& line : build.messages) say(line);
  if (!build.help) {
    say("koru-view: " + options.outDir + " left as it was");
    return;
  }
  TPreviewHelp& help = *build.help;
  // Each compile's stamp differs from the one before, also across runs.
  const THtmlSiteRequest request{
      options.outDir,
      options.title,
      options.lang,
      options.force,
      {options.helpFile},
      options.maxPages,
      std::to_string(
          std::chrono::system_clock::now().time_since_epoch().count()),
      {}};
  for (const std::string& warning :
       writeHtmlSite(help.reader(), help.symbols().symbols(), help.titles(),
                     decoder, request))
    say("koru-view: " + warning);
  say("koru-view: wrote " + options.outDir);
}

}  // namespace

int runHtmlWatch(const TViewOptions& options) {
  const TTextDecoder decoder = decoderFor(options.encoding);
  TFileWatch watch(options.helpFile);
  writeSite(options, decoder);
  while (true) {
    watch.wait();
    watch.settle();
    writeSite(options, decoder);
  }
}
