/*
 * Builds three sets of geofence flags from shared FlagRow constants. Linked items get the mode
 * row, the GPS and beacon block and a content row. Triggers get the same rows without the mode
 * row. Collection items get a reworded subset with no angle or altitude band. Concat joins the
 * rows into fixed arrays at compile time, and GeofenceFlags exposes each array as a span. At run
 * time the validators read flags through FlagValues. RouteGeofenceContent chooses gps_settings or
 * beacon_settings for --geofence-content, and without a gps or beacon mode it looks at which block
 * already holds keys, so it must run after the other flags have filled the body.
 */
#include "cli/geofence.h"

#include <algorithm>
#include <array>
#include <string>

#include "api/values.h"
#include "base/error.h"
#include "cli/body.h"
#include "cli/helpers.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

// These block names serve two purposes: HoldsKeys looks them up as body keys, and
// RouteGeofenceContent uses them as prefixes of the dotted key passed to SetBodyKey.
constexpr std::string_view kGPS = "gps_settings";
constexpr std::string_view kBeacon = "beacon_settings";

// ---- The rows; a flag whose texts every variant shares is written once. ----

constexpr FlagRow kAngle = {.flag = "angle",
                            .kind = RowKind::kInt,
                            .help = "GPS geofence angle in degrees (gps_settings.angle)",
                            .key = "gps_settings.angle"};
constexpr FlagRow kAltitudeMax = {
    .flag = "altitude-max",
    .kind = RowKind::kInt,
    .help = "GPS geofence maximum altitude in metres (gps_settings.altitude_max)",
    .key = "gps_settings.altitude_max"};
constexpr FlagRow kAltitudeMin = {
    .flag = "altitude-min",
    .kind = RowKind::kInt,
    .help = "GPS geofence minimum altitude in metres (gps_settings.altitude_min)",
    .key = "gps_settings.altitude_min"};
constexpr FlagRow kBeaconMajor = {.flag = "beacon-major",
                                  .kind = RowKind::kInt,
                                  .help = "Beacon major value (beacon_settings.major)",
                                  .key = "beacon_settings.major"};
constexpr FlagRow kBeaconMinor = {.flag = "beacon-minor",
                                  .kind = RowKind::kInt,
                                  .help = "Beacon minor value (beacon_settings.minor)",
                                  .key = "beacon_settings.minor"};
// This row has no .kind, so it takes FlagRow's default kind; the %s in its help goes with .values,
// the list of allowed distance modes.
constexpr FlagRow kBeaconDistance = {
    .flag = "beacon-distance",
    .help = "Beacon distance mode, one of: %s (beacon_settings.distance)",
    .form = BodyForm::kTextOrNull,
    .key = "beacon_settings.distance",
    .values = api::kBeaconDistances};
constexpr FlagRow kBeaconMeters = {
    .flag = "beacon-meters",
    .kind = RowKind::kInt,
    .help = "Beacon trigger distance in metres (beacon_settings.meters)",
    .key = "beacon_settings.meters"};

// Linked items and triggers.
constexpr FlagRow kRadius = {
    .flag = "radius",
    .kind = RowKind::kInt,
    .help = "GPS geofence radius in metres, >= 1 (gps_settings.radius; the server rejects < 1)",
    .key = "gps_settings.radius"};
// The latitude and longitude rows are kFloat, and ValidateGeofenceCentreAndBand reads them with
// f.Float.
constexpr FlagRow kGeofenceLat = {
    .flag = "geofence-lat",
    .kind = RowKind::kFloat,
    .help = "GPS geofence centre latitude (gps_settings.geofence_lat)",
    .key = "gps_settings.geofence_lat"};
constexpr FlagRow kGeofenceLng = {
    .flag = "geofence-lng",
    .kind = RowKind::kFloat,
    .help = "GPS geofence centre longitude (gps_settings.geofence_lng)",
    .key = "gps_settings.geofence_lng"};
constexpr FlagRow kBeaconUUID = {.flag = "beacon-uuid",
                                 .help = "Beacon UUID (beacon_settings.uuid)",
                                 .key = "beacon_settings.uuid"};

// Linked items; a trigger's own --trigger-type names the mode instead.
constexpr FlagRow kGeofenceMode = {
    .flag = "geofence",
    .help = "Geofence mode (one of: %s). Set the matching gps / beacon flags to configure it.",
    .values = kGeofenceModes};

// The GPS and beacon blocks of linked items and triggers.
constexpr std::array kGPSAndBeaconRows = {kRadius,      kAngle,          kAltitudeMax, kAltitudeMin,
                                          kGeofenceLat, kGeofenceLng,    kBeaconUUID,  kBeaconMajor,
                                          kBeaconMinor, kBeaconDistance, kBeaconMeters};

// --geofence-content of linked items and triggers; %s is the flag naming the mode.
constexpr FlagRow ContentRow(const std::array<std::string_view, 1>& mode_flag) {
  // The row has no .key, so the body gets this flag only through RouteGeofenceContent, which
  // chooses the block; .values holds the single mode-flag name that the %s in the help stands for.
  return {.flag = "geofence-content",
          .kind = RowKind::kBool,
          .help =
              "Whether entering the geofence triggers content (geofence_content). Routed to "
              "gps_settings or beacon_settings by --%s, or — when --%s is unset — by "
              "whichever gps/beacon flag you also set; on update, pass --%s so it lands on "
              "the right block.",
          .use = RowUse::kByHand,
          .values = mode_flag};
}
// These are one-element arrays so that ContentRow can name the mode flag through the row's
// .values.
constexpr std::array<std::string_view, 1> kGeofenceFlag = {"geofence"};
constexpr std::array<std::string_view, 1> kTriggerTypeFlag = {"trigger-type"};

// The fold copies each part in order at the running offset i; for kTriggerRows the 11 GPS and
// beacon rows fill indexes 0 to 10 and the content row lands at index 11.
template <size_t... N>
constexpr auto Concat(const std::array<FlagRow, N>&... parts) {
  std::array<FlagRow, (N + ...)> out{};
  size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + i), i += N), ...);
  return out;
}

// This gives 1 + 11 + 1 = 13 rows: the mode row first, then the GPS and beacon block, then the
// content row.
constexpr auto kLinkedItemRows =
    Concat(std::array{kGeofenceMode}, kGPSAndBeaconRows, std::array{ContentRow(kGeofenceFlag)});

// Triggers get 11 + 1 = 12 rows and no mode row, because --trigger-type belongs to the trigger's
// own flags.
constexpr auto kTriggerRows = Concat(kGPSAndBeaconRows, std::array{ContentRow(kTriggerTypeFlag)});

// A shared row in a variant's own words: the same flag, kind and body key, another help.
constexpr FlagRow Reworded(FlagRow row, std::string_view help, std::string_view update_help = {}) {
  row.help = help;
  row.update_help = update_help;
  return row;
}

// Collection items: no GPS angle or altitude band, and their own wording of the mode, radius,
// centre, content and UUID.
constexpr FlagRow kCollectionItemRows[] = {
    Reworded(kGeofenceMode,
             "Geofence mode (one of: %s). Without also setting --radius and --geofence-lat / "
             "--geofence-lng, switching mode alone does nothing.",
             "Geofence mode (one of: %s). Without also setting --radius and ensuring lat/lng "
             "exist, switching mode alone does nothing."),
    Reworded(kRadius,
             "Geofence radius in metres, >= 1 (writes gps_settings.radius; the server rejects < "
             "1)"),
    Reworded(kGeofenceLat,
             "Geofence centre latitude (gps_settings.geofence_lat). Independent of --lat — pass "
             "both when you want them equal.",
             "Geofence centre latitude (gps_settings.geofence_lat); falls back to --lat if null"),
    Reworded(kGeofenceLng,
             "Geofence centre longitude (gps_settings.geofence_lng). Independent of --lng — pass "
             "both when you want them equal.",
             "Geofence centre longitude (gps_settings.geofence_lng); falls back to --lng if "
             "null"),
    Reworded(ContentRow(kGeofenceFlag),
             "Whether entering the geofence triggers content. Writes to "
             "gps_settings.geofence_content for a gps geofence or beacon_settings.geofence_content "
             "for a beacon one (it follows --%s)."),
    Reworded(kBeaconUUID, "Beacon UUID (beacon_settings.uuid; --geofence beacon)"),
    kBeaconMajor,
    kBeaconMinor,
    kBeaconDistance,
    kBeaconMeters,
};

// This is true only when the block exists as a non-empty object; a block that is present but
// empty, or is not an object, counts as absent.
bool HoldsKeys(const json::Value& body, std::string_view block) {
  const auto it = body.find(block);
  return it != body.end() && it->is_object() && !it->empty();
}

}  // namespace

constexpr GeofenceFlags kCollectionItemGeofence = {"geofence", ContentRouting::kGuess,
                                                   kCollectionItemRows};
constexpr GeofenceFlags kLinkedItemGeofence = {"geofence", ContentRouting::kRequireContext,
                                               kLinkedItemRows};
constexpr GeofenceFlags kTriggerGeofence = {"trigger-type", ContentRouting::kRequireContext,
                                            kTriggerRows};

// The check runs only when --radius was given, so an unset radius never fails; for example,
// --radius 0 fails with "got 0".
void ValidateRadiusFlag(const cmdline::Command& command) {
  const FlagValues f(command);
  if (f.Given("radius") && f.Int("radius") <= 0) {
    throw Error(text::Sprintf("--radius must be >= 1 (metres); got %d", f.Int("radius")));
  }
}

// The values are read whether or not the flags were given; the command is passed along with them
// to the helpers.
void ValidateGeofenceCentreAndBand(const cmdline::Command& command) {
  const FlagValues f(command);
  ValidateGeofenceLatLng(command, f.Float("geofence-lat"), f.Float("geofence-lng"));
  ValidateAltitudeBand(command, f.Int("altitude-min"), f.Int("altitude-max"));
}

void RouteGeofenceContent(const cmdline::Command& command, const GeofenceFlags& geofence,
                          json::Value& body) {
  const FlagValues f(command);
  // Without --geofence-content nothing is written and nothing is refused.
  if (!f.Given("geofence-content")) return;
  // For triggers the mode flag is --trigger-type, so only the values gps or beacon pick the block
  // directly; any other value falls through to the routing below.
  const std::string& mode = f.Text(geofence.mode_flag);
  std::string_view block;
  if (mode == "beacon") {
    block = kBeacon;
  } else if (mode == "gps") {
    block = kGPS;
  } else if (geofence.routing == ContentRouting::kGuess) {
    block = HoldsKeys(body, kBeacon) && !HoldsKeys(body, kGPS) ? kBeacon : kGPS;
  } else if (HoldsKeys(body, kBeacon)) {
    block = kBeacon;
  } else if (HoldsKeys(body, kGPS)) {
    block = kGPS;
  } else {
    // The error is thrown before the body is touched, so a refused run leaves it as it was.
    throw Error(text::Sprintf(
        "--geofence-content needs a geofence context: also pass --%s gps|beacon (or another "
        "gps/beacon flag) so it lands on the right settings",
        geofence.mode_flag));
  }
  // For example, a beacon block gives the key "beacon_settings.geofence_content", set to the
  // flag's boolean value.
  SetBodyKey(body, std::string(block) + ".geofence_content", f.Bool("geofence-content"));
}

}  // namespace trovik::cli
