// Lets a C++ test drive an MCP server through the official TypeScript SDK client, one step at a
// time, so the test can look at the fake platform between steps.
//
// Usage: node sdk_bridge.mjs
// Standard input carries one JSON request per line; each is answered by one JSON line on
// standard output. The first line starts the server:
//   {"command": "...", "args": [...], "cwd": "...", "env": {...}}
//     -> {"serverVersion": {...}, "capabilities": {...}, "protocolVersion": "..."}
// then any of:
//   {"op": "listTools"}                     -> {"tools": [...]}
//   {"op": "call", "name", "arguments"}     -> the call's result, or {"error": {code, message}}
//   {"op": "listResources"}                 -> {"resources": [...]}
//   {"op": "listTemplates"}                 -> {"resourceTemplates": [...]}
//   {"op": "read", "uri"}                   -> the read's result, or {"error": {code, message}}
//   {"op": "concurrent", "calls": [{name, arguments}, ...]}
//       sends every call at once and answers {"sent": n}; the next input line is a mark
//       (any text); then answers {"answeredBeforeMark": k, "results": [...]} once all are in.
//   {"op": "close"}                         -> {"stderr": "<the server's standard error>"}
// A failure of the bridge itself is printed to standard error with exit status 1.
import readline from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const lines = readline.createInterface({ input: process.stdin })[Symbol.asyncIterator]();

async function nextLine() {
  const { value, done } = await lines.next();
  if (done) throw new Error('input ended');
  return value;
}

function answer(value) {
  process.stdout.write(JSON.stringify(value) + '\n');
}

// A protocol error as data, so the test can compare its code and message.
async function orError(promise) {
  try {
    return await promise;
  } catch (err) {
    if (typeof err.code !== 'number') throw err;
    // The SDK prefixes "MCP error <code>: " to the server's message.
    return { error: { code: err.code, message: err.message.replace(/^MCP error -?\d+: /, '') } };
  }
}

async function main() {
  const start = JSON.parse(await nextLine());
  const transport = new StdioClientTransport({
    command: start.command,
    args: start.args ?? [],
    cwd: start.cwd,
    env: start.env ?? {},
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (chunk) => { stderr += chunk; });
  let protocolVersion;
  transport.setProtocolVersion = (version) => { protocolVersion = version; };
  const client = new Client({ name: 'trovik-tests', version: '0.0.0' });
  await client.connect(transport);
  answer({
    serverVersion: client.getServerVersion(),
    capabilities: client.getServerCapabilities(),
    protocolVersion,
  });

  for (;;) {
    const request = JSON.parse(await nextLine());
    switch (request.op) {
      case 'listTools':
        answer(await client.listTools());
        break;
      case 'call':
        answer(await orError(client.callTool({ name: request.name, arguments: request.arguments })));
        break;
      case 'listResources':
        answer(await client.listResources());
        break;
      case 'listTemplates':
        answer(await client.listResourceTemplates());
        break;
      case 'read':
        answer(await orError(client.readResource({ uri: request.uri })));
        break;
      case 'concurrent': {
        let answered = 0;
        const pending = request.calls.map((call) =>
          orError(client.callTool({ name: call.name, arguments: call.arguments })).then((result) => {
            answered++;
            return result;
          }));
        answer({ sent: pending.length });
        await nextLine();
        const answeredBeforeMark = answered;
        answer({ answeredBeforeMark, results: await Promise.all(pending) });
        break;
      }
      case 'close':
        await client.close();
        answer({ stderr });
        return;
      default:
        throw new Error(`unknown op ${request.op}`);
    }
  }
}

main().then(() => process.exit(0), (err) => {
  console.error(err && err.stack ? err.stack : String(err));
  process.exit(1);
});
