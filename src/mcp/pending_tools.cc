// The tool families that are not built yet. Each adds no tools until its own file replaces the
// definition here.
#include "mcp/tool_families.h"

namespace trovik::mcp {

void RegisterMapTools(Server&, const SessionPtr&) {}

}  // namespace trovik::mcp
