// trovik mcp: the Model Context Protocol server on standard input and output.
#include <vector>

#include "cli/commands.h"
#include "mcp/serve.h"

namespace trovik::cli {

namespace {

CommandPtr NewMCPServeCmd(RunState& run) {
  return std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "serve",
      .short_help = "Start the TROVIK MCP server (stdio transport)",
      .long_help =
          "Starts an MCP server on stdio. Configure your MCP client to run: trovik mcp serve",
      // MCP clients may append arguments of their own; they are ignored.
      .args = cmdline::ArbitraryArgs(),
      // Each tool call resolves its own account, so serving needs no configuration. A failure
      // after which the process must end at once is printed here, as the command line prints
      // any other.
      .run =
          [&run](cmdline::Command&, const std::vector<std::string>&) {
            mcp::Serve([&run](const std::exception& failure) {
              run.Printer().PrintError(failure);
              run.errors().Flush();
            });
          },
  });
}

}  // namespace

CommandPtr NewMCPCmd(RunState& run) {
  auto group = std::make_unique<cmdline::Command>(cmdline::Command::Spec{
      .use = "mcp",
      .short_help = "MCP server commands",
  });
  group->AddCommand(NewMCPServeCmd(run));
  return group;
}

}  // namespace trovik::cli
