// The static folder (make web-static) in headless Chromium, served by a plain
// static file server with no relay and no native engine: the WebAssembly
// engine runs in the page's Web Worker, and plays, analyses and reviews a
// game. A host that sends the isolation headers gets the threaded engine;
// one that sends none gets the single-threaded engine until the service
// worker isolates the page, and the page then opens and plays with the
// network cut. (How soon the engine answers is static-answers.test.js's
// business.)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parsePgn } from 'chessops/pgn';
import { serveFolder } from './static-server.js';
import { FOLDER, analyseAndStop, engineKind, launch, openPage, playGame, ready } from './static-page.js';

const MOVES_EACH = 20;
const GAMES = join(dirname(fileURLToPath(import.meta.url)), '../../tests/data/review');

describe('the static page from a host that sends the isolation headers', () => {
  let server, browser, page, errors;
  before(async () => {
    server = await serveFolder(FOLDER, { isolation: true });
    browser = await launch();
    ({ page, errors } = await openPage(browser.browser));
    await page.goto(server.url);
    await ready(page);
  });
  after(async () => { await browser?.close(); await server?.close(); });

  test('runs the threaded engine and says so, with its thread count among the options', async () => {
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    const kind = await engineKind(page);
    const threads = Number(/threaded: (\d+) threads?/.exec(kind)?.[1]);
    const processors = await page.evaluate(() => navigator.hardwareConcurrency);
    assert.equal(threads, Math.max(1, processors - 1), kind);
    await page.click('#options-box summary');
    assert.equal(await page.$eval('input[data-option="Threads"]', (e) => Number(e.value)), threads);
    assert.equal(await page.$eval('input[data-option="Hash"]', (e) => Number(e.value)), 16);
    await page.$eval('input[data-option="Threads"]', (e) => { e.value = '2'; e.dispatchEvent(new Event('change')); });
    assert.match(await engineKind(page), /threaded: 2 threads/);
    await page.click('#options-box summary');
  });

  test(`a game at a level: legal moves to an end or ${MOVES_EACH} moves each`, async () => {
    await playGame(page, MOVES_EACH);
    await page.click('#resign').catch(() => {});
  });

  test('analysis posts lines and stops', async () => {
    await analyseAndStop(page);
    assert.deepEqual(errors, []);
  });

  test('reviews a loaded game with the WebAssembly engine, and its annotated PGN reads back', async () => {
    const text = readFileSync(join(GAMES, 'legall.pgn'), 'utf8');
    const sans = [...parsePgn(text)[0].moves.mainline()].map((n) => n.san);
    await page.$eval('#pgn', (e, v) => { e.value = v; }, text);
    await page.click('#load-pgn');
    await page.waitForFunction(() => !document.getElementById('review-start').disabled);
    await page.select('#review-setting', 'quick');
    await page.click('#review-start');
    await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 120000 });
    // 5... Bxd1 lets White mate in two.
    assert.equal(await page.$eval('#review-moves span.m[data-ply="10"]', (e) => e.dataset.label), 'blunder');
    await page.click('#review-copy');
    const annotated = parsePgn(await page.$eval('#pgn', (e) => e.value))[0];
    assert.deepEqual([...annotated.moves.mainline()].map((n) => n.san), sans);
    assert.deepEqual(errors, []);
  });
});

// Each test here has a browser profile of its own, so that no service
// worker is left from another.
describe('the static page from a host that sends no special headers', () => {
  let server, browser;
  before(async () => { server = await serveFolder(FOLDER); });
  after(async () => { await server?.close(); });
  afterEach(async () => { await browser?.close(); browser = null; });

  test('without its service worker the page runs the single-threaded engine, says so, analyses and plays', async () => {
    browser = await launch();
    const { page, errors } = await openPage(browser.browser, { bypassServiceWorker: true });
    await page.goto(server.url);
    await ready(page);
    assert.equal(await page.evaluate(() => crossOriginIsolated), false);
    assert.match(await engineKind(page), /single-threaded.*1 thread/);
    await analyseAndStop(page);
    const moves = await playGame(page, 3);
    assert.ok(moves.length >= 6);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a first visit starts single-threaded, the service worker isolates the page, and it then plays offline', async () => {
    browser = await launch();
    const { page, errors } = await openPage(browser.browser);
    await page.goto(server.url);
    await page.waitForFunction(() => crossOriginIsolated && /threaded: \d+ thread/.test(document.getElementById('engine-kind').textContent)
      && document.body.dataset.ready === 'true', { timeout: 30000 });
    const workers = (await page.evaluate(() => sessionStorage.getItem('engines'))).split(' ');
    assert.match(workers[0], /engine\/single\/brantock-worker\.js$/, 'the first engine is the single-threaded one');
    assert.ok(workers.some((u) => /engine\/threaded\/brantock-worker\.js$/.test(u)), 'the threaded engine follows');

    server.state.offline = true;
    await page.setOfflineMode(true);
    const answered = server.state.answered;
    await page.reload();
    await ready(page);
    assert.match(await engineKind(page), /threaded/);
    const moves = await playGame(page, 2);
    assert.ok(moves.length >= 4);
    assert.equal(server.state.answered, answered, 'nothing came from the host');
    assert.deepEqual(errors, []);
  });
});
