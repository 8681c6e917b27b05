// The static folder (make web-static) in headless Chromium, served by a plain
// static file server with no relay and no native engine: the WebAssembly
// engine runs in the page's Web Worker. A host that sends the isolation
// headers gets the threaded engine; one that sends none gets the single-
// threaded engine until the service worker isolates the page, and the page
// then opens and plays with the network cut.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { Chess, normalizeMove } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { makeSquare, parseUci } from 'chessops/util';
import { serveFolder } from './static-server.js';

const here = dirname(fileURLToPath(import.meta.url));
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const FOLDER = resolve(process.env.BRANTOCK_WEB_STATIC ?? join(here, '../../build/web'));
if (!existsSync(join(FOLDER, 'index.html'))) throw new Error(`no static page in ${FOLDER}: run make web-static`);
// How soon the engine must answer stop and isready while it searches.
const ANSWER_MS = 250;
const MOVES_EACH = 20;
const ANALYSIS_FEN = 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';

async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'brantock-static-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
  });
  return { browser, close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); } };
}

// A page that records every engine line it receives, with the time, and
// every page error.
async function openPage(browser, { bypassServiceWorker = false } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  if (bypassServiceWorker) await page.setBypassServiceWorker(true);
  await page.evaluateOnNewDocument(() => {
    const Native = window.Worker;
    window.engineLines = [];
    window.Worker = class extends Native {
      constructor(url, options) {
        super(url, options);
        window.engineWorker = this;
        // Every engine this tab started, across its reloads.
        sessionStorage.setItem('engines', `${sessionStorage.getItem('engines') ?? ''} ${url}`.trim());
        this.addEventListener('message', (e) => window.engineLines.push({ line: String(e.data), at: performance.now() }));
      }
    };
  });
  await page.setViewport({ width: 1000, height: 760 });
  return { page, errors };
}

const ready = (page) => page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
const engineKind = (page) => page.$eval('#engine-kind', (e) => e.textContent);
const moveList = (page) => page.$$eval('#moves span.m', (els) => els.map((e) => e.dataset.uci));

// The time from sending `command` to the engine during a search until the
// first line matching `answer`, in milliseconds.
function answerTime(page, command, answer) {
  return page.evaluate((c, a, wait) => new Promise((done, fail) => {
    const from = window.engineLines.length;
    const sent = performance.now();
    window.engineWorker.postMessage(c);
    const look = () => {
      const hit = window.engineLines.slice(from).find((l) => new RegExp(a).test(l.line));
      if (hit) done(hit.at - sent);
      else if (performance.now() - sent > wait) fail(new Error(`no answer to ${c}`));
      else setTimeout(look, 5);
    };
    look();
  }), command, answer.source, 10000);
}

async function clickSquare(page, square) {
  const box = await (await page.$('#board cg-board')).boundingBox();
  const black = await page.$eval('.cg-wrap', (e) => e.classList.contains('orientation-black'));
  let file = square.charCodeAt(0) - 97;
  let rank = Number(square[1]) - 1;
  if (black) { file = 7 - file; rank = 7 - rank; }
  await page.mouse.click(box.x + ((file + 0.5) * box.width) / 8, box.y + ((7 - rank + 0.5) * box.height) / 8);
}

// The game so far, replayed with chessops: every move must be legal.
function replay(ucis) {
  const pos = Chess.default();
  for (const [i, uci] of ucis.entries()) {
    const move = normalizeMove(pos, parseUci(uci));
    assert.ok(pos.isLegal(move), `move ${i + 1} (${uci}) is legal`);
    pos.play(move);
  }
  return pos;
}

// Plays a game as White at the lowest level: the person's moves are the
// first legal ones that promote to nothing, each answered by the engine.
async function playGame(page, movesEach) {
  const levels = await page.$$eval('#level-choice option', (els) => els.map((e) => e.value));
  await page.select('#level-choice', levels.at(-1) === 'full' ? levels[0] : levels.at(-1));
  await page.select('#side-choice', 'white');
  await page.select('#control-choice', '180+2');
  await page.select('#start-choice', 'standard');
  await page.click('#new-game');
  await page.waitForFunction(() => document.body.dataset.mode === 'game');
  for (let n = 0; n < movesEach; n++) {
    const pos = replay(await moveList(page));
    if ((await page.evaluate(() => document.body.dataset.mode)) !== 'game') break;
    const [from, tos] = [...chessgroundDests(pos)].find(([f, ts]) => ts.some((t) => !(pos.board.get(parseSquareName(f))?.role === 'pawn' && /[18]$/.test(t)))) ?? [];
    const to = tos.find((t) => !(pos.board.get(parseSquareName(from))?.role === 'pawn' && /[18]$/.test(t)));
    await clickSquare(page, from);
    await clickSquare(page, to);
    await page.waitForFunction((p) => Number(document.body.dataset.plies) >= p || document.body.dataset.mode !== 'game',
      { timeout: 30000 }, 2 * n + 2);
  }
  const moves = await moveList(page);
  replay(moves);
  const mode = await page.evaluate(() => document.body.dataset.mode);
  assert.ok(mode === 'over' || moves.length >= 2 * movesEach, `the game ended or reached ${movesEach} moves each`);
  return moves;
}

function parseSquareName(name) {
  return name.charCodeAt(0) - 97 + 8 * (Number(name[1]) - 1);
}

// Analysis: lines come while the engine searches; stop and isready are
// answered promptly; the Analyse button stops it.
async function analyseAndStop(page) {
  await page.$eval('#fen', (e, fen) => { e.value = fen; }, ANALYSIS_FEN);
  await page.click('#set-fen');
  await page.click('#analyse');
  await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
  await page.waitForFunction(() => document.querySelectorAll('#thinking-lines li').length > 0
    && document.getElementById('pv').textContent.length > 0, { timeout: 20000 });
  const isready = await answerTime(page, 'isready', /^readyok$/);
  assert.ok(isready < ANSWER_MS, `isready answered in ${isready.toFixed(1)} ms during a search`);
  await page.click('#analyse');
  await page.waitForFunction(() => document.body.dataset.mode === 'idle');
  // A search of our own, then stop.
  const from = await page.evaluate(() => {
    window.engineWorker.postMessage('position startpos moves e2e4');
    window.engineWorker.postMessage('go infinite');
    return window.engineLines.length;
  });
  await page.waitForFunction((n) => window.engineLines.slice(n).some((l) => /^info .*\bpv\b/.test(l.line)), { timeout: 20000 }, from);
  const stop = await answerTime(page, 'stop', /^bestmove /);
  assert.ok(stop < ANSWER_MS, `stop answered in ${stop.toFixed(1)} ms`);
}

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

  test('analysis posts lines and stops; stop and isready are answered during a search', async () => {
    await analyseAndStop(page);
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

  test('without its service worker the page runs the single-threaded engine, says so, and answers promptly', async () => {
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
