// The register functions of the tool families and of the resources, called once each by
// NewServer (serve.h) in a fixed order. Each declares its tools on the server with handlers
// bound to the session; none can fail.
#pragma once

#include <string_view>

#include "mcp/protocol/server.h"
#include "mcp/session.h"

namespace trovik::mcp {

void registerConfigTools(Server& server, const SessionPtr& session);      // connect, configure_project
void registerProjectTools(Server& server, const SessionPtr& session);     // project_tools.cc
void registerProjectTabTools(Server& server, const SessionPtr& session);  // project_tab_tools.cc
void registerLinkedItemTools(Server& server, const SessionPtr& session);  // linked_item_tools.cc
void registerCollectionTools(Server& server, const SessionPtr& session);  // collection_tools.cc
void registerScreenTools(Server& server, const SessionPtr& session);
void registerQuizTools(Server& server, const SessionPtr& session);
void registerBadgeTools(Server& server, const SessionPtr& session);
void registerMediaTools(Server& server, const SessionPtr& session);
void registerUploadedFileTools(Server& server, const SessionPtr& session);
void registerCodeTools(Server& server, const SessionPtr& session);
void registerAccountTools(Server& server, const SessionPtr& session);     // get_account
void registerMapTools(Server& server, const SessionPtr& session);
void registerResources(Server& server, const SessionPtr& session);        // resources.cc
void registerDoctorTools(Server& server, std::string_view version);       // run_doctor

}  // namespace trovik::mcp
