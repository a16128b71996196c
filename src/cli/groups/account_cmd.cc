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
            json::Value settings = json::Value::object();
            settings["default_content_language"] = account.Settings.DefaultContentLanguage;
            json::Value object = json::Value::object();
            object["id"] = account.ID;
            object["name"] = account.Name;
            object["settings"] = std::move(settings);
            // The ID is our own integer, not a number read from a reply, so the human listing
            // shows it with the nested values.
            run.Printer().PrintOne(object, std::nullopt, {"id"});
          },
  });
}

}  // namespace trovik::cli
