// Shared by the page's tests: the engine to run, a server on a free port, and
// a WebSocket client that collects the lines it receives.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';
import { startServer } from '../server.js';

const here = dirname(fileURLToPath(import.meta.url));
export const ENGINE = resolve(process.env.BRANTOCK_ENGINE ?? join(here, '../../build/release/brantock'));
if (!existsSync(ENGINE)) throw new Error(`no engine at ${ENGINE}: build it or set BRANTOCK_ENGINE`);

export async function serve(options = {}) {
  const server = startServer({ port: 0, engine: ENGINE, ...options });
  const port = await server.ready;
  return { ...server, port, url: `http://127.0.0.1:${port}/`, origin: `http://127.0.0.1:${port}` };
}

export function delay(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Polls until `check` returns a truthy value or the time runs out.
export async function until(check, what, timeoutMs = 10000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await delay(stepMs);
  }
}

export class Client {
  // `origin` null sends no Origin at all.
  constructor(server, origin = server.origin) {
    this.lines = [];
    this.ws = new WebSocket(`ws://127.0.0.1:${server.port}/engine`, origin === null ? {} : { origin });
    this.ws.on('message', (data) => this.lines.push(data.toString()));
    this.closed = new Promise((r) => this.ws.on('close', (code) => r(code)));
    this.opened = new Promise((res, rej) => {
      this.ws.on('open', res);
      this.ws.on('error', rej);
      this.ws.on('unexpected-response', (req, response) => rej(new Error(`HTTP ${response.statusCode}`)));
    });
  }

  send(line) { this.ws.send(line); }

  // The first line from `from` on that matches, and the index after it.
  async waitFor(pattern, from = 0, timeoutMs = 10000) {
    return until(() => {
      const i = this.lines.findIndex((l, k) => k >= from && pattern.test(l));
      return i >= 0 ? { line: this.lines[i], next: i + 1 } : null;
    }, `a line matching ${pattern}`, timeoutMs);
  }

  close() { this.ws.close(); return this.closed; }
}

export function processGone(pid) {
  try {
    process.kill(pid, 0);
    return false;
  } catch (err) {
    return err.code === 'ESRCH';
  }
}

// Opens the served page in a new tab of `browser` and waits until its engine
// is ready; a page error fails the test. With recordSent, window.sentLines
// keeps every line the page sends to the engine.
export async function openServedPage(browser, server, { height = 760, recordSent = false } = {}) {
  const page = await browser.newPage();
  if (recordSent) {
    await page.evaluateOnNewDocument(() => {
      window.sentLines = [];
      const send = WebSocket.prototype.send;
      WebSocket.prototype.send = function (line) { window.sentLines.push(String(line)); return send.call(this, line); };
    });
  }
  page.on('pageerror', (err) => { throw new Error(`page error: ${err.message}`); });
  await page.setViewport({ width: 1000, height });
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 10000 });
  return page;
}
