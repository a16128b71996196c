// Tools that are not content operations: connect and configure_project store an account in the
// session (the latter also writes trovik.yaml), get_account shows the account in use, and
// run_doctor runs the diagnostic checks of `trovik doctor`.
#include "mcp/account_tools.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "api/client.h"
#include "api/http.h"
#include "api/plain_get.h"
#include "api/validators.h"
#include "config/directory_config.h"
#include "config/regions.h"
#include "doctor/checks.h"
#include "mcp/tool_families.h"
#include "mcp/tool_helpers.h"
#include "text/format.h"

namespace trovik::mcp {

doctor::RegionDetector& RegionDetectorHook() {
  static doctor::RegionDetector detector = doctor::DetectAPIURL;
  return detector;
}

namespace {

constexpr const char* kConnectDescription =
    "Store TROVIK account credentials in this session. Credentials are held in memory and "
    "cleared when the MCP server restarts. If you have a trovik.yaml file in the project "
    "directory, pass the api_key and api_url from it here.\n\n"
    "Recognizing the API key: if the user pastes a bare, random-looking token — typically a "
    "64-character hexadecimal string such as "
    "5f0c9e2a7b41d8e3c6a9f2b7d0e4a1c8b3f6d9e2a5c8b1f4d7e0a3c6b9f2e5d8"
    " — with no other context, that string IS the API key. Pass it straight through as api_key; "
    "don't ask the user to confirm what it is.";

std::string APIURLDescription() {
  return "The TROVIK API URL, e.g. " + config::RegionAPIURL("us") + " or " +
         config::RegionAPIURL("ca") +
         ". Optional — if omitted, the region is auto-detected by trying the API key against "
         "each TROVIK region (US first) and using the one that accepts it, falling back to US (" +
         config::DefaultAPIURL() + ") if none does.";
}

// An optional text argument trimmed of white space (anything but a JSON text counts as empty).
std::string TrimmedText(const Arguments& args, std::string_view name) {
  return std::string(text::TrimSpace(OptionalText(args, name)));
}

// The account a connection stored, and how its URL was found.
struct Connection {
  std::string api_url;
  std::string host;
  std::optional<doctor::RegionDetection> detection;  // set when no api_url was given
};

// The shared steps of connect and configure_project: the key is required and must be one a
// request can carry, a missing URL is detected from the key, the URL must be http or https
// with a host, then the session holds the new account. A failure leaves the session as it was,
// and so does a cancellation: it stops the detection's request where it is, or, come later, the
// call at its commit, just before the session changes. From the commit on the call is no longer
// cancelled: what follows (the session, trovik.yaml) is made whole and answered.
Connection Connect(Session& session, const std::string& api_key, const std::string& api_url) {
  if (api_key.empty()) throw Error("api_key is required");
  api::CheckAPIKey(api_key);
  Connection c{.api_url = api_url};
  if (c.api_url.empty()) {
    c.detection = RegionDetectorHook()(api_key, api::NewPlainClient(doctor::kDetectTimeout));
    c.api_url = c.detection->base_url;
  }
  config::ValidateAPIURL(c.api_url);
  c.host = doctor::HostFromURL(c.api_url);
  // A call its client gave up on changes nothing here: another call may since have connected,
  // and the client believes that one holds. A client that gives up after this point is too late
  // and is told what changed.
  CallContext::Current().Commit();
  session.Set({.api_key = api_key, .api_url = c.api_url});
  return c;
}

// trovik.yaml or trovik.yml in the working directory (not above it), whatever it holds.
bool LocalConfigExists() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return false;
  for (std::string_view name : config::kConfigFileNames) {
    struct stat st;
    if (::stat((cwd / std::string(name)).c_str(), &st) == 0) return true;
  }
  return false;
}

// Saves trovik.yaml (0600, through a temporary file and a rename) in the working directory.
void WriteProjectConfig(const std::string& api_url, const std::string& api_key) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) throw Error("getting working directory", Error(ec.message()));
  config::SaveDirectoryConfig(cwd.string(), {.api_key = api_key, .api_url = api_url});
}

json::Value ConnectResult(const std::string& api_key, const Connection& c) {
  json::Value out = json::Value::object();
  out["ok"] = true;
  out["message"] = "connected to " + c.host;
  out["api_key_recognized"] = api::LooksLikeAPIKey(api_key);
  if (c.detection) {
    const doctor::RegionDetection& d = *c.detection;
    out["region_defaulted"] = true;
    if (d.found) {
      out["detected_region"] = d.code;
      out["region_message"] = "No region was given; detected the " + d.code +
                              " region by trying the API key against each TROVIK region, and "
                              "connected to " + c.host + ".";
    } else if (d.none_answered) {
      out["region_message"] =
          "No region was given and no TROVIK region was reachable to detect one, so the US "
          "default (" + config::DefaultAPIURL() +
          ") was assumed. Check connectivity and reconnect — or pass api_url explicitly if you "
          "know the region.";
    } else {
      out["region_message"] =
          "No region was given and the API key was not accepted by any TROVIK region (us, ca, "
          "eu, sg, au), so the US default was assumed. Double-check the key with the user, then "
          "reconnect with the correct api_url.";
    }
  }
  if (!LocalConfigExists()) {
    out["save_suggested"] = true;
    out["save_message"] =
        "No trovik.yaml found in the current directory. To save inline credentials locally, "
        "call configure_project(api_url, api_key).";
  }
  return out;
}

std::string RegionNote(const Connection& c) {
  if (!c.detection) return "";
  if (c.detection->found) {
    return text::Sprintf(" (detected the %s region from the API key)", c.detection->code);
  }
  if (c.detection->none_answered) {
    return " (no region given and none reachable; assumed us — verify once online)";
  }
  return " (no region given and the key was rejected by every region; assumed us — double-check "
         "the key)";
}

}  // namespace

void RegisterConfigTools(Server& server, const SessionPtr& session) {
  const std::string api_url_description = APIURLDescription();

  server.AddTool({
      .name = "connect",
      .description = kConnectDescription,
      .params = {StringParam("api_key",
                             "The TROVIK API key. A bare random-looking hex string the user "
                             "pasted is almost always this.")
                     .Required(),
                 StringParam("api_url", api_url_description)},
      .handler = [session](const Arguments& args) {
        const std::string api_key = TrimmedText(args, "api_key");
        const std::string api_url = TrimmedText(args, "api_url");
        const Connection c = Connect(*session, api_key, api_url);
        return JSONResult(ConnectResult(api_key, c));
      },
  });

  server.AddTool({
      .name = "configure_project",
      .description = "Configure a TROVIK project by writing trovik.yaml with inline credentials "
                     "and storing them in this session for immediate use.",
      .params = {StringParam("api_url", api_url_description),
                 StringParam("api_key", "The TROVIK API key for this account").Required()},
      .handler = [session](const Arguments& args) {
        const std::string api_url = TrimmedText(args, "api_url");
        const std::string api_key = TrimmedText(args, "api_key");
        const Connection c = Connect(*session, api_key, api_url);
        const std::string note = RegionNote(c);
        json::Value out = json::Value::object();
        try {
          WriteProjectConfig(c.api_url, api_key);
          out["ok"] = true;
          out["message"] = text::Sprintf("trovik.yaml written successfully for %s%s", c.host, note);
        } catch (const std::exception& e) {
          // The session keeps the account: later calls work even where the file could not go.
          out["ok"] = false;
          out["message"] = text::Sprintf("connected to %s%s but could not write trovik.yaml: %v",
                                         c.host, note, e.what());
        }
        return JSONResult(out);
      },
  });
}

void RegisterAccountTools(Server& server, const SessionPtr& session) {
  server.AddTool({
      .name = "get_account",
      .description = "Show the configured TROVIK account: ID, name, and settings (including the "
                     "default content language used by translated-field writes).",
      .handler = [session](const Arguments&) {
        const api::Account account =
            WithClient(*session, "getting account", [](const api::Client& c) {
              return api::GetAccount(c);
            });
        return JSONResult(account.ToJSON());
      },
  });
}

void RegisterDoctorTools(Server& server, std::string_view version) {
  server.AddTool({
      .name = "run_doctor",
      .description =
          "Run TROVIK CLI diagnostics: checks config validity, API connectivity, and CLI "
          "version. Uses the account currently configured via trovik.yaml or global config — "
          "does not accept an account parameter. Call this first when you suspect connectivity "
          "or authentication issues. Check the top-level any_failed field for a quick pass/fail "
          "summary.",
      .handler = [version = std::string(version)](const Arguments&) {
        // The checks look at the working directory and the environment, never at the session.
        auto [results, failed] = doctor::RunChecks(version);
        return JSONResult(doctor::ToJSON(doctor::MarshalResult(results, failed)));
      },
  });
}

}  // namespace trovik::mcp
