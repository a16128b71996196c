// Drives an MCP server through the official TypeScript SDK client over stdio.
// Usage: node sdk_client.mjs <path of the mcp_echo program>
// Prints "ok" and exits 0 when every check passes; prints the failure and exits 1 otherwise.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { LATEST_PROTOCOL_VERSION } from '@modelcontextprotocol/sdk/types.js';

const serverPath = process.argv[2];

async function expectMcpError(promise, code, message) {
  await assert.rejects(promise, (err) => {
    assert.equal(err.code, code, `error code of ${err.message}`);
    assert.match(err.message, message);
    return true;
  });
}

async function main() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  let agreedVersion;
  transport.setProtocolVersion = (version) => { agreedVersion = version; };
  const client = new Client({ name: 'trovik-tests', version: '0.0.0' });
  await client.connect(transport);

  // Handshake: identity, capabilities, and the newest protocol version agreed.
  assert.deepEqual(client.getServerVersion(), { name: 'mcp-echo', version: '1.2.3' });
  assert.deepEqual(client.getServerCapabilities(), {
    tools: { listChanged: true },
    resources: { subscribe: true, listChanged: false },
  });
  assert.equal(agreedVersion, LATEST_PROTOCOL_VERSION);
  await client.ping();

  // Tools: sorted by name, with schemas and the fixed annotations.
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), ['echo', 'slow', 'throw']);
  const echoTool = tools[0];
  assert.deepEqual(echoTool.inputSchema, {
    type: 'object',
    properties: { text: { type: 'string', description: 'The text to answer' } },
    required: ['text'],
  });
  for (const tool of tools) {
    assert.deepEqual(tool.annotations, {
      readOnlyHint: false,
      destructiveHint: true,
      idempotentHint: false,
      openWorldHint: true,
    });
  }

  // Calls: success, a handler that throws, an unknown tool.
  const echoed = await client.callTool({ name: 'echo', arguments: { text: 'héllo <&>' } });
  assert.deepEqual(echoed.content, [{ type: 'text', text: 'héllo <&>' }]);
  assert.ok(!echoed.isError);

  const thrown = await client.callTool({ name: 'throw', arguments: { kind: 'std' } });
  assert.equal(thrown.isError, true);
  assert.deepEqual(thrown.content, [{ type: 'text', text: 'standard failure' }]);

  await expectMcpError(client.callTool({ name: 'nope', arguments: {} }), -32602, /Unknown tool: nope/);

  // Ten calls sent together: the five workers must each hold one at the same time (every call
  // waits until five slow calls are running), and all ten must be answered.
  const calls = Array.from({ length: 10 }, () =>
    client.callTool({ name: 'slow', arguments: { ms: 20, gather: 5 } }));
  const answers = await Promise.all(calls);
  for (const answer of answers) {
    assert.ok(!answer.isError, JSON.stringify(answer));
    assert.deepEqual(answer.content, [{ type: 'text', text: 'slept 20 ms' }]);
  }

  // Resources and templates.
  const { resources } = await client.listResources();
  assert.deepEqual(resources, [{
    uri: 'demo://greeting', name: 'Greeting', description: 'A fixed greeting.', mimeType: 'text/plain',
  }]);
  const { resourceTemplates } = await client.listResourceTemplates();
  assert.deepEqual(resourceTemplates, [{
    uriTemplate: 'demo://items/{id}', name: 'Item', description: 'One item, by ID.',
    mimeType: 'application/json',
  }]);
  const item = await client.readResource({ uri: 'demo://items/42' });
  assert.deepEqual(item.contents, [{ uri: 'demo://items/42', mimeType: 'application/json', text: '{"id":"42"}' }]);
  await expectMcpError(client.readResource({ uri: 'demo://items/missing' }), -32603,
    /getting item: item missing does not exist/);
  await expectMcpError(client.readResource({ uri: 'demo://elsewhere' }), -32002, /Resource not found/);
  await client.subscribeResource({ uri: 'demo://greeting' });

  await client.close();
}

main().then(() => {
  console.log('ok');
  process.exit(0);
}, (err) => {
  console.error(err && err.stack ? err.stack : String(err));
  process.exit(1);
});
