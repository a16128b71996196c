// trovik projects urls <id>: the project's URL list as CSV, and a liveness probe of its
// published web apps.
#include <ostream>
#include <string>
#include <vector>

#include "api/projects.h"
#include "base/error.h"
#include "cli/completers.h"
#include "cli/flag_table.h"
#include "cli/groups/projects.h"
#include "cli/url_probe.h"
#include "config/regions.h"
#include "settings/settings.h"
#include "text/format.h"

namespace trovik::cli {

bool ProjectURLsEmpty(std::string_view csv) {
  int lines = 0;
  while (true) {
    const size_t nl = csv.find('\n');
    // The && short-circuits, so a blank or whitespace-only line never advances the count.
    if (!text::TrimSpace(csv.substr(0, nl)).empty() && ++lines >= 2) return false;
    // The last segment has been checked (the text after the final newline, possibly empty) and
    // fewer than two lines were found.
    if (nl == std::string_view::npos) return true;
    csv.remove_prefix(nl + 1);
  }
}

// An empty region gives the empty text, so callers can append the result to any note without
// testing it.
std::string PreviewLinkLine(std::string_view project_id, std::string_view api_base_url) {
  const std::string region = config::RegionFromAPIURL(api_base_url);
  if (region.empty()) return "";
  return " For a no-login preview link to share: " + config::ProjectPreviewURL(project_id, region);
}

void RunProjectURLs(const RunState& run, std::string_view project_id, bool no_check) {
  const api::Client& client = run.Client();
  const std::string csv = api::GetProjectURLs(client, project_id);

  // The CSV in one write, exactly as received: it may be piped into a file.
  run.out() << csv;
  // The flush comes before the stream check so that a failed write surfaces as an error before any
  // note reaches stderr.
  run.out().flush();
  if (!run.out()) throw Error("writing output: write failed");

  // Computed once and appended to whichever of the three notes below is printed.
  const std::string preview = PreviewLinkLine(project_id, client.base_url);
  std::ostream& err = run.err();
  // Exactly one branch runs. With --no-check and no published-app link in the CSV, nothing is
  // written to stderr.
  if (ProjectURLsEmpty(csv)) {
    err << text::Sprintf(
        "note: no production URLs yet (a project gets these once it's set up for web).%s\n",
        preview);
  } else if (!no_check) {
    ReportURLChecks(err, csv, NewProbeClient(run.env()), preview);
  } else if (csv.find(settings::kPublishedAppDomain) != std::string::npos) {
    err << "note: " << settings::kPublishedAppDomain
        << " links are production URLs; their liveness was not probed (--no-check). Drop "
           "--no-check to verify they're live."
        << preview << '\n';
  }
  err.flush();
}

CommandPtr NewProjectsURLsCmd(RunState& run) {
  // Shared so the flag value outlives this function. The flag writes through the raw pointer, and
  // the run lambda keeps its own copy of the shared_ptr.
  auto no_check = std::make_shared<bool>(false);
  // A std::string copy so the domain can be joined with + into the help texts below.
  const std::string domain(settings::kPublishedAppDomain);
  auto cmd = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "urls <id>",
      .short_help = "Download the project's URLs as CSV",
      .long_help =
          "Download the CSV of URLs the project resolves to (custom domains, subdomains, app "
          "store links).\n\n"
          "The response is raw CSV, not JSON, and is written unchanged to stdout. The --json / "
          "--jq / --quiet flags do not apply.\n\n"
          "A " + domain + " subdomain row is listed as soon as a subdomain is assigned, but the "
          "production site is provisioned separately, once the project is pushed live. By "
          "default each " + domain + " URL is therefore probed over HTTP and the result "
          "reported on stderr: a 404 means the subdomain is assigned but not provisioned yet. "
          "--no-check skips the probe and its network requests, e.g. when scripting.\n\n"
          "The no-login preview URL (printed after the probe when the account is on a "
          "regional API) works without any provisioning.",
      .example = "  # Print the CSV and check which " + domain +
                 " URLs are live\n"
                 "  trovik projects urls 42\n\n"
                 "  # Save the CSV without probing anything\n"
                 "  trovik projects urls 42 --no-check > urls.csv",
      .args = cmdline::ExactArgs(1),
      .run =
          [&run, no_check](cmdline::Command&, const std::vector<std::string>& args) {
            // ExactArgs(1) guarantees args[0] exists. run is captured by reference and must
            // outlive the command.
            RunProjectURLs(run, args[0], *no_check);
          },
      .complete = CompleteProjectIDs,
  });
  MarkHandled(cmd->Flags().Bool("no-check", no_check.get(), false,
                    "Skip the default liveness probe of the " + domain +
                        " URLs (no network requests); return the CSV as-is. Use when scripting."));
  return cmd;
}

}  // namespace trovik::cli
