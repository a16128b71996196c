// trovik account: the account behind the configured API key.
#include "api/client.h"
#include "cli/commands.h"
#include "json/json.h"

namespace trovik::cli {

CommandPtr NewAccountCmd(RunState& run) {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "account",
      .short_help = "Show the configured TROVIK account",
      .example = "  # Show the account behind the current API key\n  trovik account\n\n"
                 "  # Just the default content language (the locale used by translated-field\n"
                 "  # writes when --lang is omitted)\n"
                 "  trovik account --jq '.settings.default_content_language'",
      // Extra words are accepted and ignored.
      .run =
          [&run](cmdline::Command&, const std::vector<std::string>&) {
            const api::Account account = api::GetAccount(run.Client());
            // The ID is our own integer, not a number read from a reply, so the human listing
            // shows it with the nested values.
            run.Printer().PrintOne(account.ToJSON(), std::nullopt, {"id"});
          },
  });
}

}  // namespace trovik::cli
