// A plain static file server for the tests of the static page: serves one
// folder on a free loopback port, with the isolation headers or without, as
// a static web host would. It can be cut off (every request then fails, as
// with no network) and counts the requests it has answered.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { CONTENT_TYPES, ISOLATION_HEADERS } from '../site.js';

export async function serveFolder(root, { isolation = false } = {}) {
  const state = { offline: false, answered: 0 };
  const server = createServer(async (req, res) => {
    if (state.offline) { req.socket.destroy(); return; }
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (!file.startsWith(root + sep)) { res.writeHead(404).end(); return; }
    try {
      const body = await readFile(file);
      state.answered++;
      res.writeHead(200, {
        'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
        ...(isolation ? ISOLATION_HEADERS : {}),
      });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    state,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}
