// Tools for a project's bottom-navigation tabs: join records pointing at an existing Collection
// or Screen, with an icon, a custom-icon flag and a 0-based position.
#include "api/families.h"
#include "api/projects.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {

// The project tab tools go through AddToolFamily like the other families. The parents entry adds a
// project_id argument next to each tab's own id, because a tab is only reached through its
// project.
void RegisterProjectTabTools(Server& server, const SessionPtr& session) {
  // This family has a reorder entry, as well as list, get, create, update and remove. Its .base is
  // 0, the same 0-based counting that the update and reorder descriptions promise the assistant.
  // The create text tells the assistant to make the Collection or Screen first, since a tab only
  // points at something that already exists.
  AddToolFamily(server, session, {
      .ops = api::ProjectTabOps(),
      .names = {"project_tab", "project_tabs"},
      .parents = {{"project_id", "The project ID"}},
      .item = {"id", "The tab ID"},
      .list = {.description = "List the bottom-nav tabs on a TROVIK project."},
      .get = {.description = "Get a single project tab by ID."},
      .create = {.description =
                     "Link an existing Collection or Screen as a new bottom-nav tab on a TROVIK "
                     "project. The target Collection or Screen must already exist in the same "
                     "account — create it first with create_collection or create_screen. Fields: "
                     "item_type (required; \"Collection\" or \"Screen\"), item_id (required), icon "
                     "(optional; default \"info-circle\"), custom_icon (optional; boolean).",
                 .fields = "Object with item_type, item_id, and optional icon/custom_icon"},
      .update = {.description = "Update a project tab's icon, custom_icon flag, or 0-based "
                                "position. Use reorder_project_tabs to set the order of multiple "
                                "tabs at once.",
                 .fields = "Object with any of: icon (string), custom_icon (boolean), position "
                           "(0-based integer)"},
      .remove = {.description = "Remove a tab from a project. The Collection/Screen the tab "
                                "pointed at is untouched."},
      .reorder = {.description =
                      "Reorder a project's bottom-nav tabs in bulk. Pass tab IDs in the desired "
                      "left-to-right order. Positions are assigned 0-based (leftmost tab is "
                      "position 0). Tab IDs that don't belong to this project are silently "
                      "skipped server-side.",
                  .ids = {"tab_ids", "Array of tab IDs (strings or numbers) in the desired order"},
                  .base = 0},
  });
}

}  // namespace trovik::mcp
