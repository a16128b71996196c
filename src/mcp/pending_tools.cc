// The tool families that are not built yet. Each adds no tools until its own file replaces the
// definition here.
#include "mcp/tool_families.h"

namespace trovik::mcp {

void registerConfigTools(Server&, const SessionPtr&) {}
void registerScreenTools(Server&, const SessionPtr&) {}
void registerQuizTools(Server&, const SessionPtr&) {}
void registerBadgeTools(Server&, const SessionPtr&) {}
void registerMediaTools(Server&, const SessionPtr&) {}
void registerUploadedFileTools(Server&, const SessionPtr&) {}
void registerCodeTools(Server&, const SessionPtr&) {}
void registerAccountTools(Server&, const SessionPtr&) {}
void registerMapTools(Server&, const SessionPtr&) {}
void registerDoctorTools(Server&, std::string_view) {}

}  // namespace trovik::mcp
