// The register functions of the tool families and of the resources, called once each by
// NewServer (serve.h) in a fixed order. Each declares its tools on the server with handlers
// bound to the session; none can fail.
#pragma once

#include <string_view>

#include "mcp/protocol/server.h"
#include "mcp/session.h"

namespace trovik::mcp {

void RegisterConfigTools(Server& server, const SessionPtr& session);      // connect, configure_project
void RegisterProjectTools(Server& server, const SessionPtr& session);     // project_tools.cc
void RegisterProjectTabTools(Server& server, const SessionPtr& session);  // project_tab_tools.cc
void RegisterLinkedItemTools(Server& server, const SessionPtr& session);  // linked_item_tools.cc
void RegisterCollectionTools(Server& server, const SessionPtr& session);  // collection_tools.cc
void RegisterScreenTools(Server& server, const SessionPtr& session);
void RegisterQuizTools(Server& server, const SessionPtr& session);        // quiz_tools.cc
void RegisterBadgeTools(Server& server, const SessionPtr& session);       // badge_tools.cc
void RegisterMediaTools(Server& server, const SessionPtr& session);
void RegisterUploadedFileTools(Server& server, const SessionPtr& session);
void RegisterCodeTools(Server& server, const SessionPtr& session);        // code_tools.cc
void RegisterAccountTools(Server& server, const SessionPtr& session);     // get_account
void RegisterMapTools(Server& server, const SessionPtr& session);         // map_tools.cc
void RegisterResources(Server& server, const SessionPtr& session);        // resources.cc
void RegisterDoctorTools(Server& server, std::string_view version);       // run_doctor

// Called by RegisterBadgeTools after the badge tools.
void RegisterTriggerTools(Server& server, const SessionPtr& session);     // trigger_tools.cc

}  // namespace trovik::mcp
