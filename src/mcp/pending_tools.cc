// The tool families that are not built yet. Each adds no tools until its own file replaces the
// definition here.
#include "mcp/tool_families.h"

namespace trovik::mcp {

void RegisterConfigTools(Server&, const SessionPtr&) {}
void RegisterScreenTools(Server&, const SessionPtr&) {}
void RegisterMediaTools(Server&, const SessionPtr&) {}
void RegisterUploadedFileTools(Server&, const SessionPtr&) {}
void RegisterAccountTools(Server&, const SessionPtr&) {}
void RegisterDoctorTools(Server&, std::string_view) {}

}  // namespace trovik::mcp
