// The browser page's server: serves the page and its packages, and gives each
// WebSocket connection an engine of its own running its UCI front end. The
// page's lines reach the engine only through an allow-list, never a shell.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { CONTENT_TYPES, ISOLATION_HEADERS, VENDOR_PACKAGES } from './site.js';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..');

export const DEFAULT_PORT = 8080;
export const DEFAULT_HOST = '127.0.0.1';
export const DEFAULT_MAX_ENGINES = 4;
// A position command carries the whole game; this leaves room for well over
// a thousand moves while keeping a runaway page from flooding the engine.
export const MAX_LINE_LENGTH = 8192;
export const ENGINE_PATH = '/engine';
// The commands a page may send. `setoption` is further checked against the
// options this very engine announced in its answer to `uci`.
export const ALLOWED_COMMANDS = new Set([
  'uci', 'isready', 'ucinewgame', 'position', 'go', 'stop', 'ponderhit', 'setoption',
]);
// Time an engine has to leave after `quit` before it is killed.
const QUIT_GRACE_MS = 500;
const KILL_GRACE_MS = 2000;

// Lines the server itself sends start with this word, which no UCI engine
// output starts with, so the page can tell them apart from the engine's.
export const SERVER_PREFIX = 'server';

// URL prefixes and the folders they are served from. Only these packages'
// built files are reachable; nothing else under node_modules is.
const STATIC_ROOTS = [
  ...VENDOR_PACKAGES.map(([prefix, dir]) => [`/${prefix}`, join(here, 'node_modules', dir)]),
  ['/', join(here, 'public')],
];

function loopbackOrigins(port) {
  return ['127.0.0.1', 'localhost', '[::1]'].map((name) => `http://${name}:${port}`);
}

// Splits "setoption name <name> [value <value>]" into its option name.
export function setoptionName(line) {
  const m = /^setoption\s+name\s+(.+?)(?:\s+value(?:\s.*)?)?$/.exec(line);
  return m ? m[1].trim() : null;
}

// Decides whether a page's line may reach the engine: null when it may,
// else the reason it may not.
export function refusal(line, knownOptions) {
  if (line.length > MAX_LINE_LENGTH) return `line longer than ${MAX_LINE_LENGTH} characters`;
  // Printable ASCII and tabs only: no control characters reach the engine.
  if (!/^[\x20-\x7e\t]*$/.test(line)) return 'line has characters other than printable ASCII';
  const command = line.trim().split(/\s+/)[0];
  if (!ALLOWED_COMMANDS.has(command)) return `command not allowed: ${command.slice(0, 40)}`;
  if (command === 'setoption') {
    const name = setoptionName(line.trim());
    if (name === null || !knownOptions.has(name)) return 'setoption of an option the engine did not announce';
  }
  return null;
}

function defaultEnginePath() {
  return join(repoRoot, 'build/release/brantock');
}

export function startServer({
  port = DEFAULT_PORT,
  host = DEFAULT_HOST,
  engine = defaultEnginePath(),
  engineArgs = ['-uci'],
  engineCwd = repoRoot,
  maxEngines = DEFAULT_MAX_ENGINES,
  log = () => {},
} = {}) {
  const engines = new Set();

  const http = createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path === '/') path = '/index.html';
    for (const [prefix, dir] of STATIC_ROOTS) {
      if (!path.startsWith(prefix)) continue;
      const file = normalize(join(dir, path.slice(prefix.length)));
      if (!file.startsWith(dir + sep)) break;
      try {
        const body = await readFile(file);
        res.writeHead(200, {
          'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
          'Cache-Control': 'no-cache',
          // Isolated, so the page is the same page whatever engine it talks to.
          ...ISOLATION_HEADERS,
        });
        res.end(req.method === 'HEAD' ? undefined : body);
      } catch {
        res.writeHead(404).end('not found');
      }
      return;
    }
    res.writeHead(404).end('not found');
  });

  // The page's own origins: its loopback names at this port, and the host
  // it was told to listen on. A foreign page (including one whose name was
  // made to resolve here) has none of these origins and is refused.
  const allowedOrigins = () => {
    const actualPort = http.address().port;
    const origins = new Set(loopbackOrigins(actualPort));
    if (host !== '0.0.0.0' && host !== '::') origins.add(`http://${host.includes(':') ? `[${host}]` : host}:${actualPort}`);
    return origins;
  };

  const wss = new WebSocketServer({
    server: http,
    path: ENGINE_PATH,
    maxPayload: 4 * MAX_LINE_LENGTH,
    verifyClient: ({ req }, done) => {
      const origin = req.headers.origin;
      let ok = origin !== undefined && allowedOrigins().has(origin);
      // Listening on every address serves other machines by their own name
      // for this one: the origin must then match the Host the browser used.
      if (!ok && (host === '0.0.0.0' || host === '::') && origin !== undefined) {
        ok = origin === `http://${req.headers.host}`;
      }
      if (!ok) {
        log(`refused a connection from origin ${origin ?? '(none)'}`);
        done(false, 403, 'Forbidden origin');
      } else {
        done(true);
      }
    },
  });

  wss.on('connection', (ws) => {
    if (engines.size >= maxEngines) {
      ws.send(`${SERVER_PREFIX} busy ${maxEngines} engines are already running, the most this server runs at once; ` +
        'close another Brantock page and reload this one.');
      ws.close(1013, 'too many engines');
      return;
    }
    const child = spawn(engine, engineArgs, { cwd: engineCwd, stdio: ['pipe', 'pipe', 'ignore'], shell: false });
    engines.add(child);
    log(`engine ${child.pid} started (${engines.size} running)`);
    const knownOptions = new Set();
    let pending = '';

    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const raw of lines) {
        const line = raw.replace(/\r$/, '');
        const option = /^option name (.+?) type /.exec(line);
        if (option) knownOptions.add(option[1]);
        if (ws.readyState === ws.OPEN) ws.send(line);
      }
    });
    child.stdin.on('error', () => {});
    child.on('error', (err) => {
      log(`engine failed to start: ${err.message}`);
      if (ws.readyState === ws.OPEN) ws.send(`${SERVER_PREFIX} error the engine could not be started: ${err.message}`);
    });
    child.on('exit', (code, signal) => {
      engines.delete(child);
      log(`engine ${child.pid} ended (${code ?? signal}; ${engines.size} running)`);
      if (ws.readyState === ws.OPEN) {
        ws.send(`${SERVER_PREFIX} ended the engine stopped (${code ?? signal})`);
        ws.close(1011, 'engine ended');
      }
    });

    ws.on('message', (data) => {
      for (const raw of data.toString('utf8').split('\n')) {
        const line = raw.replace(/\r$/, '');
        if (line.trim() === '') continue;
        const why = refusal(line, knownOptions);
        if (why) {
          ws.send(`${SERVER_PREFIX} refused ${why}`);
          continue;
        }
        if (child.exitCode === null && child.stdin.writable) child.stdin.write(`${line.trim()}\n`);
      }
    });
    ws.on('close', () => stopEngine(child));
  });

  function stopEngine(child) {
    if (child.exitCode !== null || child.signalCode !== null) return;
    try { child.stdin.end('quit\n'); } catch { /* already closed */ }
    const term = setTimeout(() => child.kill('SIGTERM'), QUIT_GRACE_MS);
    const kill = setTimeout(() => child.kill('SIGKILL'), KILL_GRACE_MS);
    child.once('exit', () => { clearTimeout(term); clearTimeout(kill); });
  }

  const ready = new Promise((resolveReady, reject) => {
    http.once('error', reject);
    http.listen(port, host, () => resolveReady(http.address().port));
  });

  async function close() {
    for (const ws of wss.clients) ws.terminate();
    const exits = [...engines].map((child) => new Promise((r) => {
      if (child.exitCode !== null || child.signalCode !== null) r();
      else { child.once('exit', r); stopEngine(child); }
    }));
    await Promise.all(exits);
    await new Promise((r) => wss.close(() => r()));
    await new Promise((r) => http.close(() => r()));
  }

  return { ready, close, engines, http };
}

function parseArgs(argv) {
  const opts = {};
  for (let i = 0; i < argv.length; i++) {
    const [key, inline] = argv[i].split('=', 2);
    const value = inline ?? argv[++i];
    if (key === '--port') opts.port = Number(value);
    else if (key === '--host') opts.host = value;
    else if (key === '--engine') opts.engine = resolve(value);
    else if (key === '--max-engines') opts.maxEngines = Number(value);
    else throw new Error(`unknown argument ${argv[i]} (use --port, --host, --engine, --max-engines)`);
  }
  return opts;
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(err.message);
    process.exit(2);
  }
  if (opts.port === undefined && process.env.PORT) opts.port = Number(process.env.PORT);
  if (opts.host === undefined && process.env.WEB_HOST) opts.host = process.env.WEB_HOST;
  if (opts.port !== undefined && !(Number.isInteger(opts.port) && opts.port >= 0 && opts.port < 65536)) {
    console.error('the port must be a number from 0 to 65535');
    process.exit(2);
  }
  const server = startServer({ ...opts, log: (m) => console.log(m) });
  let port;
  try {
    port = await server.ready;
  } catch (err) {
    console.error(`cannot listen: ${err.message}`);
    process.exit(1);
  }
  const shownHost = (opts.host ?? DEFAULT_HOST).includes(':') ? `[${opts.host}]` : (opts.host ?? DEFAULT_HOST);
  console.log(`Brantock in the browser: http://${shownHost}:${port}/  (Ctrl-C stops it)`);
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    console.log('stopping: ending every engine');
    await server.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main();
}
