// Tools for a project's bottom-navigation tabs: join records pointing at an existing Collection
// or Screen, with an icon, a custom-icon flag and a 0-based position.
#include <string>
#include <vector>

#include "api/projects.h"
#include "mcp/tool_families.h"
#include "mcp/tool_helpers.h"

namespace trovik::mcp {
namespace {

Param ProjectID() { return StringParam("project_id", "The project ID").Required(); }
Param TabID() { return StringParam("id", "The tab ID").Required(); }

}  // namespace

void RegisterProjectTabTools(Server& server, const SessionPtr& session) {
  server.AddTool({
      .name = "list_project_tabs",
      .description = "List the bottom-nav tabs on a TROVIK project.",
      .params = {ProjectID(), PageParam(), PerPageParam()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        return JSONResult(ListValue(
            "tabs", WithClient(*session, "listing project tabs", [&](const api::Client& c) {
              return api::ListProjectTabs(c, project_id, PageQuery(args));
            })));
      },
  });

  server.AddTool({
      .name = "get_project_tab",
      .description = "Get a single project tab by ID.",
      .params = {ProjectID(), TabID()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const std::string id = RequireID(args, "id");
        return JSONResult(WithClient(*session, "getting project tab", [&](const api::Client& c) {
          return api::GetProjectTab(c, project_id, id);
        }));
      },
  });

  server.AddTool({
      .name = "create_project_tab",
      .description =
          "Link an existing Collection or Screen as a new bottom-nav tab on a TROVIK project. "
          "The target Collection or Screen must already exist in the same account — create it "
          "first with create_collection or create_screen. Fields: item_type (required; "
          "\"Collection\" or \"Screen\"), item_id (required), icon (optional; default "
          "\"info-circle\"), custom_icon (optional; boolean).",
      .params = {ProjectID(),
                 ObjectParam("fields", "Object with item_type, item_id, and optional "
                                       "icon/custom_icon")
                     .Required()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const json::Value& fields = RequireFields(args);
        return JSONResult(WithClient(*session, "creating project tab", [&](const api::Client& c) {
          return api::CreateProjectTab(c, project_id, fields);
        }));
      },
  });

  server.AddTool({
      .name = "update_project_tab",
      .description =
          "Update a project tab's icon, custom_icon flag, or 0-based position. Use "
          "reorder_project_tabs to set the order of multiple tabs at once.",
      .params = {ProjectID(), TabID(),
                 ObjectParam("fields", "Object with any of: icon (string), custom_icon "
                                       "(boolean), position (0-based integer)")
                     .Required()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const std::string id = RequireID(args, "id");
        const json::Value& fields = RequireFields(args);
        return JSONResult(WithClient(*session, "updating project tab", [&](const api::Client& c) {
          return api::UpdateProjectTab(c, project_id, id, fields);
        }));
      },
  });

  server.AddTool({
      .name = "delete_project_tab",
      .description =
          "Remove a tab from a project. The Collection/Screen the tab pointed at is untouched.",
      .params = {ProjectID(), TabID()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const std::string id = RequireID(args, "id");
        WithClient(*session, "deleting project tab", [&](const api::Client& c) {
          api::DeleteProjectTab(c, project_id, id);
        });
        return OKResult();
      },
  });

  server.AddTool({
      .name = "reorder_project_tabs",
      .description =
          "Reorder a project's bottom-nav tabs in bulk. Pass tab IDs in the desired "
          "left-to-right order. Positions are assigned 0-based (leftmost tab is position 0). "
          "Tab IDs that don't belong to this project are silently skipped server-side.",
      .params = {ProjectID(),
                 ArrayParam("tab_ids", "Array of tab IDs (strings or numbers) in the desired "
                                       "order")
                     .Required()},
      .handler = [session](const Arguments& args) {
        const std::string project_id = RequireID(args, "project_id");
        const std::vector<std::string> ids = IdArrayParam(args, "tab_ids");
        WithClient(*session, "reordering project tabs", [&](const api::Client& c) {
          api::ReorderProjectTabs(c, project_id, ids);
        });
        return OKResult();
      },
  });
}

}  // namespace trovik::mcp
