// trovik mcp: the Model Context Protocol server on standard input and output.
#include <vector>

#include "cli/commands.h"
#include "mcp/serve.h"

namespace trovik::cli {

namespace {

CommandPtr NewMCPServeCmd() {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "serve",
      .short_help = "Start the TROVIK MCP server (stdio transport)",
      .long_help =
          "Starts an MCP server on stdio. Configure your MCP client to run: trovik mcp serve",
      // MCP clients may append arguments of their own; they are ignored.
      .args = cmdline::ArbitraryArgs(),
      // Each tool call resolves its own account, so serving needs no configuration.
      .run = [](cmdline::Command&, const std::vector<std::string>&) { mcp::Serve(); },
  });
}

}  // namespace

CommandPtr NewMCPCmd(RunState&) {
  auto group = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "mcp",
      .short_help = "MCP server commands",
  });
  group->AddCommand(NewMCPServeCmd());
  return group;
}

}  // namespace trovik::cli
