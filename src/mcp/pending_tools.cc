// The tool families that are not built yet. Each adds no tools until its own file replaces the
// definition here.
#include "mcp/tool_families.h"

namespace trovik::mcp {

void RegisterScreenTools(Server&, const SessionPtr&) {}
void RegisterMediaTools(Server&, const SessionPtr&) {}
void RegisterUploadedFileTools(Server&, const SessionPtr&) {}

}  // namespace trovik::mcp
