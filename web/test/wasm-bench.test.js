// The WebAssembly bench gives the native bench's node count, the search's
// signature, in Node and in headless Chromium, from both builds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.js';
import { serveFolder } from './static-server.js';

const here = dirname(fileURLToPath(import.meta.url));
const WASM = resolve(process.env.BRANTOCK_WASM ?? join(here, '../../build/wasm'));
const BENCH_NODES = 'Nodes searched: 15516097';
const BUILDS = ['threaded', 'single'];
for (const build of BUILDS) {
  if (!existsSync(join(WASM, build, 'brantock-bench.js'))) throw new Error(`no ${build} bench in ${WASM}: run make wasm`);
}

describe('the WebAssembly bench', () => {
  let chromium;
  before(async () => { chromium = await launchChromium(); });
  after(async () => { await chromium?.close(); });

  for (const build of BUILDS) {
    test(`${build}: the bench's node count in Node, as the tool runs from its folder`, () => {
      const out = execFileSync(process.execPath, ['--no-experimental-fetch', 'brantock-bench.js', 'bench'],
        { cwd: join(WASM, build), encoding: 'utf8' });
      assert.ok(out.includes(BENCH_NODES), out.slice(-300));
      assert.match(out, /Nodes\/second: \d+/);
    });

    test(`${build}: the bench's node count in headless Chromium, and perft from its page`, async () => {
      // The threaded build needs an isolated page for its shared memory.
      const server = await serveFolder(join(WASM, build), { isolation: build === 'threaded' });
      try {
        const page = await chromium.browser.newPage();
        const run = async (args) => {
          await page.goto(`${server.url}bench.html?args=${args}`);
          await page.waitForSelector('body[data-exit]', { timeout: 120000 });
          return page.$eval('#out', (e) => ({ text: e.textContent, exit: document.body.dataset.exit }));
        };
        const bench = await run(build === 'threaded' ? '--threads+2+bench+1' : 'bench');
        assert.equal(bench.exit, '0');
        const perft = await run('perft+4');
        assert.match(perft.text, /Nodes searched: 197281\b/);
        const full = await run('bench');
        assert.ok(full.text.includes(BENCH_NODES), full.text.slice(-300));
        await page.close();
      } finally {
        await server.close();
      }
    });
  }
});
