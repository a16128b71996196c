// Lets a C++ test drive an MCP server through the official TypeScript SDK client, one step at a
// time, so the test can look at the fake platform between steps.
//
// Usage: node sdk_bridge.mjs
// Standard input carries one JSON request per line; each is answered by one JSON line on
// standard output. The first line starts the server:
//   {"command": "...", "args": [...], "cwd": "...", "env": {...}, "protocolVersion"?: "...",
//    "roots"?: [{"uri": "file:///...", "name"?: "..."}], "rootsResult"?: any,
//    "holdRoots"?: true}
//     -> {"serverVersion": {...}, "capabilities": {...}, "protocolVersion": "..."}
//   (with protocolVersion, the client asks for that version instead of its newest, as a client
//   of an older line would; with roots, the client offers roots and answers roots/list with
//   them; with rootsResult, it offers roots and answers roots/list with that result exactly, a
//   malformed one included; with holdRoots, its answers to roots/list wait for "releaseRoots")
// then any of:
//   {"op": "listTools"}                     -> {"tools": [...]}
//   {"op": "call", "name", "arguments"}     -> the call's result, or {"error": {code, message}}
//   {"op": "listResources"}                 -> {"resources": [...]}
//   {"op": "listTemplates"}                 -> {"resourceTemplates": [...]}
//   {"op": "read", "uri"}                   -> the read's result, or {"error": {code, message}}
//   {"op": "send", "calls": [{name, arguments}, ...]}
//       starts the calls without waiting for them -> {"sent": [their numbers]}; calls are
//       numbered from 0 in the order they were sent, over the whole session
//   {"op": "cancel", "call": n}             -> {}; the client cancels call n (it sends
//                                              notifications/cancelled and stops waiting)
//   {"op": "answered"}                      -> {"answered": how many sent calls have settled}
//   {"op": "results"}                       -> {"results": [...]} once every sent call has
//       settled, in sending order: the result, {"error": {code, message}}, or {"cancelled": true}
//   {"op": "raw", "message": any, "answers": n}
//       writes the message as it is (a batch, say) and answers {"lines": [...]}: the raw text of
//       the next n lines the server sends that are not for the SDK client, then of any more
//       that come before the answer to a ping sent after them. Lines for the test are those
//       holding an array or an id that is null or a text starting with "raw:".
//   {"op": "rootsAsked", "count"?: k}       -> {"asked": n} once the server has asked for
//                                              roots/list at least k times (default 1)
//   {"op": "releaseRoots"}                  -> {}; the held roots/list answers go out
//   {"op": "signal", "signal": "SIGTERM"}  -> {}; sends the signal to the server
//   {"op": "exit"}                          -> {"code", "signal", "stderr"} once the server ended
//   {"op": "unexpected"}                    -> {"unexpected": [...]}: the errors the client has
//                                              reported so far (as "close" gives them)
//   {"op": "close"}                         -> {"stderr", "unexpected"}: the server's standard
//       error, and every error the client reported during the session (an answer to a request
//       it no longer waits for, such as a cancelled one, shows here)
// A failure of the bridge itself is printed to standard error with exit status 1.
import readline from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { JSONRPCMessageSchema, ListRootsRequestSchema } from '@modelcontextprotocol/sdk/types.js';

const lines = readline.createInterface({ input: process.stdin })[Symbol.asyncIterator]();

async function nextLine() {
  const { value, done } = await lines.next();
  if (done) throw new Error('input ended');
  return value;
}

// Answers may be large (a tool list, a big result): wait until each is handed to the pipe, so
// none is cut when the bridge exits.
function answer(value) {
  return new Promise((resolve, reject) => {
    process.stdout.write(JSON.stringify(value) + '\n', (err) => (err ? reject(err) : resolve()));
  });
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

// The server's output split into lines: the test's raw lines are kept apart as text, the rest
// goes to the SDK client as usual. It stands in for the transport's own line buffer.
class TappedLines {
  constructor() {
    this.buffer = Buffer.alloc(0);
    this.raw = [];
    this.waiter = null;
  }

  append(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
  }

  readMessage() {
    for (;;) {
      const index = this.buffer.indexOf('\n');
      if (index === -1) return null;
      const line = this.buffer.toString('utf8', 0, index).replace(/\r$/, '');
      this.buffer = this.buffer.subarray(index + 1);
      const value = JSON.parse(line);
      const forTest = Array.isArray(value) || value.id === null ||
        (typeof value.id === 'string' && value.id.startsWith('raw:'));
      if (!forTest) return JSONRPCMessageSchema.parse(value);
      this.raw.push(line);
      this.waiter?.();
    }
  }

  clear() {
    this.buffer = Buffer.alloc(0);
  }

  // Resolves once `done(lines)` holds for the raw lines received so far.
  async until(done) {
    while (!done(this.raw)) await new Promise((resolve) => { this.waiter = resolve; });
    this.waiter = null;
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
  const tapped = new TappedLines();
  transport._readBuffer = tapped;
  if (start.protocolVersion) {
    const send = transport.send.bind(transport);
    transport.send = (message, options) => {
      if (message.method === 'initialize') {
        message = { ...message, params: { ...message.params, protocolVersion: start.protocolVersion } };
      }
      return send(message, options);
    };
  }

  const offersRoots = Array.isArray(start.roots) || 'rootsResult' in start;
  const rootsResult = 'rootsResult' in start ? start.rootsResult : { roots: start.roots };
  let releaseRoots = () => {};
  const rootsReleased = start.holdRoots
    ? new Promise((resolve) => { releaseRoots = resolve; }) : Promise.resolve();
  let rootsAsked = 0;
  let onRootsAsked = null;
  const client = new Client({ name: 'trovik-tests', version: '0.0.0' },
    { capabilities: offersRoots ? { roots: { listChanged: true } } : {} });
  if (offersRoots) {
    client.setRequestHandler(ListRootsRequestSchema, async () => {
      ++rootsAsked;
      onRootsAsked?.();
      await rootsReleased;
      return rootsResult;
    });
  }
  const unexpected = [];
  client.onerror = (err) => { unexpected.push(String(err && err.message ? err.message : err)); };
  await client.connect(transport);
  const exited = new Promise((resolve) => {
    transport._process.once('close', (code, signal) => resolve({ code, signal }));
  });
  await answer({
    serverVersion: client.getServerVersion(),
    capabilities: client.getServerCapabilities(),
    protocolVersion,
  });

  const sent = [];  // {aborter, settled, result}
  let pings = 0;
  for (;;) {
    const request = JSON.parse(await nextLine());
    switch (request.op) {
      case 'listTools':
        await answer(await client.listTools());
        break;
      case 'call':
        await answer(await orError(client.callTool({ name: request.name, arguments: request.arguments })));
        break;
      case 'listResources':
        await answer(await client.listResources());
        break;
      case 'listTemplates':
        await answer(await client.listResourceTemplates());
        break;
      case 'read':
        await answer(await orError(client.readResource({ uri: request.uri })));
        break;
      case 'send': {
        const numbers = [];
        for (const call of request.calls) {
          const entry = { aborter: new AbortController(), settled: false };
          entry.result = orError(client.callTool({ name: call.name, arguments: call.arguments },
            undefined, { signal: entry.aborter.signal })
            .catch((err) => {
              if (entry.aborter.signal.aborted) return { cancelled: true };
              throw err;
            }))
            .finally(() => { entry.settled = true; });
          numbers.push(sent.length);
          sent.push(entry);
        }
        await answer({ sent: numbers });
        break;
      }
      case 'cancel':
        sent[request.call].aborter.abort('cancelled by the test');
        await answer({});
        break;
      case 'answered':
        await answer({ answered: sent.filter((entry) => entry.settled).length });
        break;
      case 'results':
        await answer({ results: await Promise.all(sent.map((entry) => entry.result)) });
        break;
      case 'raw': {
        tapped.raw = [];
        await transport.send(request.message);
        await tapped.until((raw) => raw.length >= (request.answers ?? 0));
        const id = `raw:ping-${++pings}`;
        await transport.send({ jsonrpc: '2.0', id, method: 'ping' });
        await tapped.until((raw) => raw.some((line) => JSON.parse(line).id === id));
        await answer({ lines: tapped.raw.filter((line) => JSON.parse(line).id !== id) });
        break;
      }
      case 'rootsAsked':
        while (rootsAsked < (request.count ?? 1)) {
          await new Promise((resolve) => { onRootsAsked = resolve; });
        }
        onRootsAsked = null;
        await answer({ asked: rootsAsked });
        break;
      case 'releaseRoots':
        releaseRoots();
        await answer({});
        break;
      case 'signal':
        process.kill(transport.pid, request.signal);
        await answer({});
        break;
      case 'exit':
        await answer({ ...(await exited), stderr });
        break;
      case 'unexpected':
        await answer({ unexpected });
        break;
      case 'close':
        await client.close();
        await answer({ stderr, unexpected });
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
