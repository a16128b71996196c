// The geofence flags of collection items, linked items and badge triggers, written once: a GPS
// block ("gps_settings": radius, angle, altitude band, centre) and a beacon block
// ("beacon_settings": uuid, major, minor, distance, meters), and --geofence-content, which
// lands in one of the two blocks. Each family takes the rows of its own variant into its flag
// table; the variants differ in which flags they have, a few help texts, the flag that names
// the mode, and how --geofence-content finds its block without a mode:
//
//   const FlagTable kItemFlags({kItemRows, kCollectionItemGeofence.rows});
//   ...
//   kItemFlags.AddGiven(command, verb, "", body);           // the blocks, key by key
//   RouteGeofenceContent(command, kCollectionItemGeofence, body);
//   MergeStoredSettingsBlocks(body, read_stored);           // update: keep the stored keys
//
// Failure texts:
//   --radius must be >= 1 (metres); got <radius>
//   --geofence-content needs a geofence context: also pass --<mode flag> gps|beacon (or another
//   gps/beacon flag) so it lands on the right settings
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "cli/flag_table.h"
#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

// Where --geofence-content goes when the mode flag says neither gps nor beacon.
enum class ContentRouting : uint8_t {
  // Collection items: the beacon block when the body holds only beacon keys, else the GPS
  // block; never refused.
  kGuess,
  // Linked items and triggers: the block that holds keys, the beacon block first; refused when
  // neither does.
  kRequireContext,
};

struct GeofenceFlags {
  std::string_view mode_flag;  // the flag naming the mode: "geofence" or "trigger-type"
  ContentRouting routing;
  std::span<const FlagRow> rows;  // the geofence flags, ready to join a flag table
};

// --geofence (the mode), --radius, --geofence-lat/--geofence-lng, --geofence-content and the
// five beacon flags.
extern const GeofenceFlags kCollectionItemGeofence;
// The same with the GPS angle and altitude band.
extern const GeofenceFlags kLinkedItemGeofence;
// As linked items, without --geofence: the trigger's own --trigger-type names the mode.
extern const GeofenceFlags kTriggerGeofence;

// Only when --radius was given: it must be 1 or more.
void ValidateRadiusFlag(const cmdline::Command& command);

// The GPS block of linked items and triggers: --geofence-lat, then --geofence-lng, each in range
// when given, then the altitude band when both ends are given (helpers.h's checks).
void ValidateGeofenceCentreAndBand(const cmdline::Command& command);

// When --geofence-content was given: its value under "geofence_content" of the block the mode
// flag names (beacon or gps), else of the block the routing finds. Reads only this run's flags
// and body, never the stored item.
void RouteGeofenceContent(const cmdline::Command& command, const GeofenceFlags& geofence,
                          json::Value& body);

}  // namespace trovik::cli
