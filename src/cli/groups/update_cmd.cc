// trovik update [version]: replace the running executable with a published release.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "buildinfo/buildinfo.h"
#include "cli/commands.h"
#include "selfupdate/selfupdate.h"
#include "selfupdate/version.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

// Filled by flag parsing through the pointers that NewUpdateCmd binds, and read by RunUpdate when
// the command runs.
struct UpdateOptions {
  bool check = false;
  std::string base_url;
};

// Resolves a target version, either from the argument or from the published latest. It compares
// the target with the running build, then only reports under --check or downloads and replaces the
// executable. Reporting and refusals return or throw before any download starts.
void RunUpdate(const RunState& run, const UpdateOptions& opts,
               const std::optional<std::string>& arg) {
  std::ostream& out = run.out();
  const std::string built(buildinfo::Version());
  const std::string current(selfupdate::StripV(built));
  const bool is_release = selfupdate::IsReleaseVersion(current);
  // A development build may still run --check, which only reports. Installing is refused here,
  // before any URL is checked or fetched.
  if (!opts.check && !is_release) {
    throw Error(text::Sprintf(
        "this is a development build (%s); rebuild from source or install a release first (see "
        "README → Installation)",
        built));
  }
  // The flag's default is also DefaultBaseURL, so the fallback matters only for an explicitly
  // empty --base-url. CheckReleaseURL runs before any fetch.
  const std::string base = opts.base_url.empty() ? selfupdate::DefaultBaseURL() : opts.base_url;
  selfupdate::CheckReleaseURL(base);

  std::string target;
  if (arg) {
    // "v0.10.44" and "0.10.44" both become "0.10.44". An argument that strips to nothing is
    // refused by the empty test.
    target = std::string(selfupdate::StripV(*arg));
    if (target.empty() || !selfupdate::IsReleaseVersion(target)) {
      throw Error(text::Sprintf("%q does not look like a release version (expected e.g. v0.10.44)",
                                *arg));
    }
  } else {
    try {
      target = selfupdate::LatestVersion(selfupdate::LatestVersionURL(base));
    } catch (const Error& e) {
      throw Error("could not determine the latest version", e);
    }
  }

  // cmp.order > 0 is read as the running build being newer, for example current 0.10.45 against
  // target 0.10.44.
  const selfupdate::Comparison cmp = selfupdate::CompareVersions(current, target);
  // Without a version argument the program never moves to a release that is not plainly newer;
  // a latest.txt whose version carries a suffix cannot be compared, so nothing is installed.
  const bool incomparable_latest = !arg && is_release && !cmp.comparable;
  const std::string incomparable_text = text::Sprintf(
      "trovik %s cannot be compared with the latest release (%s); nothing to update\n", current,
      target);

  // Cases are tested in order: development build, equal, running newer, incomparable latest.
  // Anything else is offered as an update, and that includes an incomparable explicit version.
  if (opts.check) {
    if (!is_release) {
      out << text::Sprintf(arg ? "Running a development build (%s); requested release is %s\n"
                               : "Running a development build (%s); latest release is %s\n",
                           built, target);
    } else if (current == target) {
      out << text::Sprintf("trovik is up to date (%s)\n", current);
    } else if (cmp.comparable && cmp.order > 0) {
      out << text::Sprintf("trovik %s is newer than %s\n", current, target);
      // Only an explicit version gets the downgrade hint, because without one an older latest
      // release is never installed.
      if (arg) out << text::Sprintf("Run: trovik update v%s to downgrade\n", target);
    } else if (incomparable_latest) {
      out << incomparable_text;
    } else {
      out << text::Sprintf("Update available: %s → %s\nRun: %s\n", current, target,
                           arg ? "trovik update v" + target : std::string("trovik update"));
    }
    out.flush();
    return;
  }

  // Versions are compared as text first, so an identical version stops here even when cmp is not
  // comparable.
  if (current == target) {
    out << text::Sprintf("trovik is already up to date (%s)\n", current);
    out.flush();
    return;
  }
  // With an explicit version, a newer running build falls through, which is how a downgrade is
  // installed.
  if (!arg && cmp.comparable && cmp.order > 0) {
    out << text::Sprintf("trovik %s is newer than the latest release (%s); nothing to update\n",
                         current, target);
    out.flush();
    return;
  }
  if (incomparable_latest) {
    out << incomparable_text;
    out.flush();
    return;
  }

  // When ManagedBy yields a manager, the binary is left alone and that manager's own upgrade
  // command is shown.
  const std::string executable = selfupdate::RunningExecutable();
  if (const auto manager = selfupdate::ManagedBy(executable)) {
    throw Error(text::Sprintf("this trovik was installed with %s — run: %s", manager->name,
                              manager->upgrade_command));
  }
  // Flushed before the download so the message appears while the download runs.
  out << text::Sprintf("Downloading trovik %s...\n", target);
  out.flush();
  // Update makes its own client, with the 300-second limit of downloads.
  const auto [from, to] = selfupdate::Update({.base_url = base,
                                              .current = current,
                                              .target = target,
                                              .executable = executable});
  out << text::Sprintf("Updated trovik %s → %s\n", from, to);
  out.flush();
}

}  // namespace

CommandPtr NewUpdateCmd(RunState& run) {
  // Shared so the options outlive this function. The flag pointers refer to opts' fields and the
  // lambda holds a copy of opts, while run is captured by reference and must outlive the command.
  auto opts = std::make_shared<UpdateOptions>();
  auto cmd = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "update [version]",
      .short_help = "Update the trovik binary to the latest release",
      .long_help =
          "Fetches a release from the release server, verifies its checksum and replaces the "
          "running executable in place.\n\n"
          "Without an argument the latest release is installed; with one, that version (e.g. "
          "v0.10.44).",
      .example = "  # Update to the latest release\n  trovik update\n\n"
                 "  # Only report whether an update is available\n  trovik update --check\n\n"
                 "  # Install a specific version\n  trovik update v0.10.44",
      .args = cmdline::MaximumNArgs(1),
      .run =
          [&run, opts](cmdline::Command&, const std::vector<std::string>& args) {
            // A missing argument becomes nullopt rather than an empty string, so RunUpdate can
            // tell "no version" apart from an empty version, which it rejects.
            RunUpdate(run, *opts,
                      args.empty() ? std::nullopt : std::optional<std::string>(args[0]));
          },
  });
  cmd->Flags().Bool("check", &opts->check, false, "Only report whether an update is available");
  cmd->Flags()
      .String("base-url", &opts->base_url, selfupdate::DefaultBaseURL(), "Release download base URL")
      .Hide();
  return cmd;
}

}  // namespace trovik::cli
