// The page's server: static files, the relay to the engine, and what it
// refuses to let through.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { after, before, beforeEach, describe, test } from 'node:test';
import { MAX_LINE_LENGTH, DEFAULT_MAX_ENGINES } from '../server.js';
import { Client, processGone, serve, until } from './helpers.js';

function get(port, path) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('server', () => {
  let server;
  before(async () => { server = await serve(); });
  after(async () => { await server.close(); });
  // A client's close resolves before its engine has exited; each test counts
  // engines from none, so it waits for the last test's to end first.
  beforeEach(async () => { await until(() => server.engines.size === 0, 'the last test\'s engines to end'); });

  test('serves the page, its modules and nothing else of the package tree', async () => {
    const cases = [
      ['/', 200, /text\/html/],
      ['/app.js', 200, /text\/javascript/],
      ['/vendor/chessground/dist/chessground.js', 200, /text\/javascript/],
      ['/vendor/chessops/pgn.js', 200, /text\/javascript/],
      ['/vendor/badrap-result/index.mjs', 200, /text\/javascript/],
      ['/vendor/chessops/..%2f..%2f..%2fpackage.json', 404, null],
      ['/..%2fserver.js', 404, null],
      ['/no-such-file', 404, null],
    ];
    for (const [path, status, type] of cases) {
      const res = await get(server.port, path);
      assert.equal(res.status, status, path);
      if (type) assert.match(res.type, type, path);
    }
  });

  test('relays lines both ways', async () => {
    const c = new Client(server);
    await c.opened;
    c.send('uci');
    const uciok = await c.waitFor(/^uciok$/);
    assert.ok(c.lines.some((l) => l.startsWith('id name ')), 'the engine names itself');
    assert.ok(c.lines.some((l) => /^option name Hash type spin/.test(l)), 'the engine lists its options');
    c.send('setoption name OwnBook value false\nisready');
    const ready = await c.waitFor(/^readyok$/, uciok.next);
    c.send('position startpos moves e2e4');
    c.send('go depth 3');
    const best = await c.waitFor(/^bestmove /, ready.next);
    assert.match(best.line, /^bestmove [a-h][1-8][a-h][1-8]/);
    assert.ok(c.lines.slice(ready.next).some((l) => /^info depth 3 .* pv /.test(l)), 'thinking lines come through');
    assert.ok(!c.lines.some((l) => l.startsWith('server ')), 'nothing was refused');
    await c.close();
  });

  test('lets through only the allowed commands, and only the engine\'s own options', async () => {
    const c = new Client(server);
    await c.opened;
    c.send('setoption name Hash value 8');
    const early = await c.waitFor(/^server refused setoption/);
    c.send('uci');
    let at = (await c.waitFor(/^uciok$/, early.next)).next;
    const refused = [
      'quit',
      'debug on',
      'register later',
      'xboard',
      'sh -c "touch /tmp/owned"',
      '; kill 1',
      'setoption name NoSuchOption value 1',
      'setoption name  value 1',
      'position startpos\x07',
      'isready\x1b[2J',
    ];
    for (const line of refused) {
      c.send(line);
      at = (await c.waitFor(/^server refused /, at)).next;
    }
    c.send('setoption name Hash value 8\nsetoption name OwnBook value false\nisready');
    await c.waitFor(/^readyok$/, at);
    assert.equal(c.lines.filter((l) => l.startsWith('server refused')).length, refused.length + 1);
    await c.close();
  });

  test('refuses a line longer than the limit and keeps serving', async () => {
    const c = new Client(server);
    await c.opened;
    const long = `position startpos moves ${'g1f3 g8f6 f3g1 f6g8 '.repeat(MAX_LINE_LENGTH / 20)}`;
    assert.ok(long.length > MAX_LINE_LENGTH);
    c.send(long);
    const refused = await c.waitFor(/^server refused line longer than/);
    c.send('isready');
    await c.waitFor(/^readyok$/, refused.next);
    await c.close();
  });

  test('refuses a WebSocket from a foreign origin', async () => {
    const origins = ['http://evil.example', `http://evil.example:${server.port}`, 'http://127.0.0.1:1', 'null', null];
    for (const origin of origins) {
      const c = new Client(server, origin);
      await assert.rejects(c.opened, /HTTP 403/, String(origin));
    }
    assert.equal(server.engines.size, 0, 'no engine was started for them');
  });

  test('caps the engines running at once with a clear message', async () => {
    const clients = [];
    for (let i = 0; i < DEFAULT_MAX_ENGINES; i++) {
      const c = new Client(server);
      await c.opened;
      clients.push(c);
    }
    await until(() => server.engines.size === DEFAULT_MAX_ENGINES, 'every engine running');
    const extra = new Client(server);
    await extra.opened;
    const code = await extra.closed;
    assert.equal(code, 1013);
    assert.match(extra.lines[0], new RegExp(`^server busy ${DEFAULT_MAX_ENGINES} engines are already running`));
    assert.equal(server.engines.size, DEFAULT_MAX_ENGINES);
    // A page closed makes room for the next.
    await clients.pop().close();
    await until(() => server.engines.size < DEFAULT_MAX_ENGINES, 'an engine ended');
    const next = new Client(server);
    await next.opened;
    next.send('isready');
    await next.waitFor(/^readyok$/);
    clients.push(next);
    await Promise.all(clients.map((c) => c.close()));
    await until(() => server.engines.size === 0, 'every engine ended');
  });

  test('ends a connection\'s engine when it closes, even in a search without end', async () => {
    const c = new Client(server);
    await c.opened;
    await until(() => server.engines.size === 1, 'the engine started');
    const [child] = server.engines;
    c.send('position startpos\ngo infinite');
    await c.waitFor(/^info depth/);
    c.ws.terminate();
    await until(() => processGone(child.pid), `engine ${child.pid} gone`, 5000);
    assert.equal(server.engines.size, 0);
  });
});

test('stopping the server ends every engine it started', async () => {
  const server = await serve();
  const clients = [new Client(server), new Client(server)];
  await Promise.all(clients.map((c) => c.opened));
  await until(() => server.engines.size === 2, 'both engines running');
  const pids = [...server.engines].map((child) => child.pid);
  clients[0].send('position startpos\ngo infinite');
  await server.close();
  for (const pid of pids) assert.ok(processGone(pid), `engine ${pid} gone`);
});
