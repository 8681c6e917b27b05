// How soon the WebAssembly engine of the static page answers while it
// searches, in both builds: isready during an analysis and stop ending a
// search, each within a quarter of a second.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { serveFolder } from './static-server.js';
import { ANSWER_MS, FOLDER, answerTimes, engineKind, launch, openPage, ready } from './static-page.js';

describe('the static page\'s engine answers during a search', () => {
  for (const [build, isolation, kind] of [['threaded', true, /threaded: \d+ threads?/], ['single-threaded', false, /single-threaded/]]) {
    test(`${build}: isready and stop within ${ANSWER_MS} ms`, async () => {
      const server = await serveFolder(FOLDER, { isolation });
      const browser = await launch();
      try {
        const { page, errors } = await openPage(browser.browser, { bypassServiceWorker: !isolation });
        await page.goto(server.url);
        await ready(page);
        assert.match(await engineKind(page), kind);
        const { isready, stop } = await answerTimes(page);
        assert.ok(isready < ANSWER_MS, `isready answered in ${isready.toFixed(1)} ms during a search`);
        assert.ok(stop < ANSWER_MS, `stop answered in ${stop.toFixed(1)} ms`);
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
        await server.close();
      }
    });
  }
});
